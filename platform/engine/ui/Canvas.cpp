/*
 * Fits root screen-space canvases to the screen and works out what nested canvases inherit. The
 * setters for mode, reference resolution and match end in FitToScreen, which does nothing for a
 * nested or world-space canvas. Root, sorting order and render mode are found by walking up
 * through ParentCanvas on each call, so they follow changes in the hierarchy without a cache.
 */
#include "engine/ui/Canvas.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"
#include "engine/RectTransform.h"
#include "engine/input/Screen.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace rb::engine {

namespace {

// Starts at the parent, so a canvas is not its own. Disabled canvases are passed over, which can
// make a nested canvas a root.
const Canvas* ParentCanvas(const Canvas& canvas) {
    for (const Transform* at = canvas.GetTransform()->Parent(); at != nullptr; at = at->Parent()) {
        for (const Canvas* found : at->GetGameObject()->GetComponents<Canvas>()) {
            if (found->Enabled()) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

void Canvas::SetRenderMode(RenderMode mode) {
    m_RenderMode = mode;
    FitToScreen();
}

void Canvas::SetReferenceResolution(const glm::vec2& resolution) {
    m_ReferenceResolution = resolution;
    FitToScreen();
}

void Canvas::SetMatchWidthOrHeight(float match) {
    m_MatchWidthOrHeight = Maths::Clamp01(match);
    FitToScreen();
}

float Canvas::ScaleFactor() const {
    if (m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    // Blended in log space, so that matching halfway between a wider and a taller screen is symmetric.
    const glm::vec2 screen = ScreenSize();
    // With a 1000x1000 reference, a 2000x500 screen and a match of 0.5, the logs are 1 and -1.
    // They blend to 0 and the scale is 1, where a plain average of 2 and 0.5 would give 1.25.
    const float byWidth = std::log2(screen.x / m_ReferenceResolution.x);
    const float byHeight = std::log2(screen.y / m_ReferenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * m_MatchWidthOrHeight);
}

bool Canvas::IsRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    while (const Canvas* parent = ParentCanvas(*root)) {
        root = const_cast<Canvas*>(parent);
    }
    return root;
}

int Canvas::EffectiveSortingOrder() const {
    const Canvas* at = this;
    // The nearest canvas that overrides sorting decides; without one, the root does.
    while (!at->m_bOverrideSorting) {
        const Canvas* parent = ParentCanvas(*at);
        if (parent == nullptr) {
            break;
        }
        at = parent;
    }
    return at->m_SortingOrder;
}

Canvas::RenderMode Canvas::EffectiveRenderMode() const {
    // The cast is needed only because RootCanvas is not const; nothing is changed.
    return const_cast<Canvas*>(this)->RootCanvas()->m_RenderMode;
}

glm::vec2 Canvas::ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

void Canvas::SetScreenSize(const glm::vec2& size) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    UISystem::FitScreenCanvases();
}

void Canvas::FitToScreen() {
    if (m_RenderMode != RenderMode::ScreenSpace || !IsRootCanvas()) {
        return;
    }
    RectTransform* rect = GetGameObject()->MakeRectTransform();
    rect->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const float scale = ScaleFactor();
    rect->SetLocalScale(glm::vec3(scale));
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    // Children keep their anchored positions while the canvas takes the screen's size.
    const glm::vec2 screen = ScreenSize();
    // Size times scale gives back the screen: 1600x900 at scale 2 is laid out as 800x450 units.
    rect->SetSizeDelta(screen / scale);
    rect->SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
}

void Canvas::Awake() {
    UISystem::EnsureInstalled();
    FitToScreen();
}

void Canvas::OnEnable() {
    FitToScreen();
}

} // namespace rb::engine
