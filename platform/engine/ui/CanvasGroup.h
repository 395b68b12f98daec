#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {

class GameObject;

// Alpha, interactability and hit testing for a whole subtree. Groups combine down the hierarchy (alphas
// multiply; a false flag anywhere above wins) until a group that ignores its parents.
class CanvasGroup : public Behaviour {
public:
    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool Interactable() const { return m_bInteractable; }
    void SetInteractable(bool value) { m_bInteractable = value; }
    bool BlocksRaycasts() const { return m_bBlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_bBlocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_bIgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_bIgnoreParentGroups = value; }

    // What the enabled groups on the object and above it make of it.
    static float EffectiveAlpha(const GameObject& object);
    static bool EffectiveInteractable(const GameObject& object);
    static bool EffectiveBlocksRaycasts(const GameObject& object);

private:
    float m_Alpha = 1.0f;
    bool m_bInteractable = true;
    bool m_bBlocksRaycasts = true;
    bool m_bIgnoreParentGroups = false;
};

} // namespace rb::engine
