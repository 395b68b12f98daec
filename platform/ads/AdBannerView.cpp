/*
 * Draws the banner strip from AdService's current state on every OnGUI call, so position and text
 * changes need no notification.
 */
#include "ads/AdBannerView.h"

#include "ads/AdService.h"
#include "engine/input/Gui.h"
#include "engine/input/Screen.h"

namespace rb::ads {

void AdBannerView::OnGUI() {
    constexpr float kWidth = 320.0f;
    constexpr float kHeight = 50.0f;
    const float width = static_cast<float>(engine::Screen::Width());
    const float y = AdService::GetBannerPosition() == BannerPosition::TopCenter
                        ? 0.0f
                        : static_cast<float>(engine::Screen::Height()) - kHeight;
    // Centred: a 1280 wide screen gives x = 480.
    engine::Gui::Box({(width - kWidth) * 0.5f, y, kWidth, kHeight},
                     "广告横幅  " + AdService::ShownBanner().value_or(""));
}

} // namespace rb::ads
