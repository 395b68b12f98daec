#pragma once

#include "engine/Behaviour.h"

#include <glm/vec2.hpp>

namespace rb::engine {

class RectTransform;

// The root of a tree of UI elements, and the unit of drawing order. A screen-space canvas at the top of its
// tree covers the screen: its rectangle is the screen and world space below it is screen pixels (origin
// lower left, y up). A world-space canvas is placed by its transform like any model. A nested canvas draws
// with its parent's order unless it overrides sorting.
class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpace, WorldSpace };

    RenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(RenderMode mode);
    bool OverrideSorting() const { return m_bOverrideSorting; }
    void SetOverrideSorting(bool value) { m_bOverrideSorting = value; }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    // Scaling for a root screen-space canvas: laid out for `ReferenceResolution` and scaled to the screen,
    // matching its width (0), its height (1) or between. A zero resolution (the default) is one unit per
    // pixel.
    glm::vec2 ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(const glm::vec2& resolution);
    float MatchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match);
    // Screen pixels per canvas unit.
    float ScaleFactor() const;

    // No enabled canvas above it.
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // The order this canvas draws and hit-tests with: its own when it is a root or overrides sorting,
    // else its parent canvas's.
    int EffectiveSortingOrder() const;
    // The render mode that applies: a nested canvas follows its root.
    RenderMode EffectiveRenderMode() const;

    // The screen the screen-space canvases cover, in pixels: the engine's Screen (the front-end sets the
    // window's size there; canvases follow in the next layout pass, or at once through SetScreenSize).
    static glm::vec2 ScreenSize();
    static void SetScreenSize(const glm::vec2& size);
    // Fits the rectangle of a root screen-space canvas to the screen (done on Awake, OnEnable and screen
    // changes).
    void FitToScreen();

    void Awake() override;
    void OnEnable() override;

private:
    RenderMode m_RenderMode = RenderMode::ScreenSpace;
    bool m_bOverrideSorting = false;
    int m_SortingOrder = 0;
    glm::vec2 m_ReferenceResolution{0.0f};
    float m_MatchWidthOrHeight = 0.0f;
};

} // namespace rb::engine
