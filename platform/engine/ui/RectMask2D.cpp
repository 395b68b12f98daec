#include "engine/ui/RectMask2D.h"

#include "engine/GameObject.h"

#include <algorithm>

namespace rb::engine {

std::optional<Rect> RectMask2D::ClipRect(const GameObject& object) {
    std::optional<Rect> clip;
    for (const Transform* at = object.GetTransform(); at != nullptr; at = at->Parent()) {
        const GameObject* holder = at->GetGameObject();
        const auto* mask = holder->GetComponent<RectMask2D>();
        const RectTransform* rect = holder->GetRectTransform();
        if (mask == nullptr || !mask->Enabled() || rect == nullptr) {
            continue;
        }
        const Rect area = rect->WorldRect();
        if (!clip) {
            clip = area;
            continue;
        }
        const glm::vec2 low = glm::max(clip->Min(), area.Min());
        const glm::vec2 high = glm::max(low, glm::min(clip->Max(), area.Max()));
        clip = Rect{low.x, low.y, high.x - low.x, high.y - low.y};
    }
    return clip;
}

} // namespace rb::engine
