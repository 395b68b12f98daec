#pragma once

#include <string>

#include "framework/ui/UIGroupHelperBase.h"

namespace rb::engine {
class Canvas;
class GameObject;
} // namespace rb::engine

namespace rb {

namespace Constant::UIGroup {
inline const std::string Main = "Main";
inline const std::string Dialog = "Dialog";
} // namespace Constant::UIGroup

// Gives a UI group its drawing order: a canvas over the whole screen whose sorting order steps by group depth.
class UGuiGroupHelper : public framework::UIGroupHelperBase {
public:
    // The UI component's name for this helper type.
    static constexpr const char* TypeName = "UGuiGroupHelper";
    // Order step per group depth.
    static constexpr int DepthFactor = 10000;
    // Forms are laid out for a portrait phone, as the scenes' own canvases are, and scaled to the window.
    static constexpr float ReferenceWidth = 1080.0f;
    static constexpr float ReferenceHeight = 1920.0f;
    static constexpr float MatchWidthOrHeight = 0.5f;

    void Awake() override;
    void Start() override;
    void SetDepth(int depth) override;

    engine::Canvas* CachedCanvas() const { return m_CachedCanvas; }
    // Anchors spanning the parent, no offset, no extra size (groups and forms cover their parent).
    static void StretchOverParent(engine::GameObject& object);

protected:
    int m_Depth = 0;
    engine::Canvas* m_CachedCanvas = nullptr;

private:
    void EnsureCanvas();
};

} // namespace rb
