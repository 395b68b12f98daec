/*
 * Runs a playing advertisement as a behaviour: Update counts Remaining down, OnGUI draws the
 * countdown and skip button, and both end through End. The m_bEnded flag is shared with OnDestroy,
 * so whichever path comes first reports the one result to AdService.
 */
#include "ads/AdVideoScreen.h"

#include <cmath>

#include "ads/AdService.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Gui.h"
#include "engine/input/Screen.h"

namespace rb::ads {

void AdVideoScreen::Update() {
    // Real time: a paused game still plays its advertisement to the end.
    Remaining -= engine::Time::UnscaledDeltaTime();
    if (Remaining <= 0.0f) {
        End(AdResult::Finished);
    }
}

void AdVideoScreen::OnGUI() {
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    const std::string title = AdService::IsTestMode() ? "测试广告" : "广告";
    engine::Gui::Box({0.0f, 0.0f, width, height}, title + "  " + PlacementId);
    const int seconds = static_cast<int>(std::ceil(std::max(Remaining, 0.0f)));
    engine::Gui::Label({width * 0.5f - 60.0f, height * 0.5f + 30.0f, 120.0f, 30.0f}, std::to_string(seconds) + " 秒");
    if (engine::Gui::Button({width - 130.0f, 20.0f, 110.0f, 40.0f}, "跳过")) {
        End(AdResult::Skipped);
    }
}

void AdVideoScreen::OnDestroy() {
    if (!m_bEnded) {
        m_bEnded = true;
        AdService::Finish(PlacementId, AdResult::Failed);
    }
}

// Sets the flag before Destroy and Finish, so the OnDestroy that follows stays silent and does not
// report Failed after a Finished or Skipped.
void AdVideoScreen::End(AdResult result) {
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    engine::Object::Destroy(GetGameObject());
    AdService::Finish(PlacementId, result);
}

} // namespace rb::ads
