/*
 * Combines the settings of the enabled groups on an object and its ancestors. The three Effective
 * queries share ForEachGroup and differ only in their visitor: alpha multiplies through the whole
 * walk, while the two flags end it at the first false. Nothing is cached, so every query walks the
 * hierarchy again.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"

namespace rb::engine {

namespace {

// Visits the enabled groups from the object upwards until one ignores its parents; stops early when the
// visitor answers false.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
    for (const Transform* at = object.GetTransform(); at != nullptr; at = at->Parent()) {
        bool stop = false;
        for (const CanvasGroup* group : at->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) {
                continue;
            }
            if (!visit(*group)) {
                return;
            }
            // Noted but not acted on yet, so the other groups on the same object still count; only
            // the ancestors are cut off.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) {
            return;
        }
    }
}

} // namespace

void CanvasGroup::SetAlpha(float alpha) {
    m_Alpha = Maths::Clamp01(alpha);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    // Starts from 1, the answer when there is no group. Two groups at 0.5 give 0.25.
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= group.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    bool interactable = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        interactable = group.Interactable();
        return interactable;
    });
    return interactable;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        blocks = group.BlocksRaycasts();
        return blocks;
    });
    return blocks;
}

} // namespace rb::engine
