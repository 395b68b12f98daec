#include "engine/ui/Canvas.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace rb::engine {

namespace {

// A phone held upright, until the front-end says otherwise.
glm::vec2 g_ScreenSize{1080.0f, 1920.0f};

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
    return const_cast<Canvas*>(this)->RootCanvas()->m_RenderMode;
}

glm::vec2 Canvas::ScreenSize() {
    return g_ScreenSize;
}

void Canvas::SetScreenSize(const glm::vec2& size) {
    if (size == g_ScreenSize) {
        return;
    }
    g_ScreenSize = size;
    UISystem::FitScreenCanvases();
}

void Canvas::FitToScreen() {
    if (m_RenderMode != RenderMode::ScreenSpace || !IsRootCanvas()) {
        return;
    }
    RectTransform* rect = GetGameObject()->MakeRectTransform();
    rect->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    rect->SetLocalScale(glm::vec3(1.0f));
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    // Children keep their anchored positions while the canvas takes the screen's size.
    rect->SetSizeDelta(g_ScreenSize);
    rect->SetPosition({g_ScreenSize.x * 0.5f, g_ScreenSize.y * 0.5f, 0.0f});
}

void Canvas::Awake() {
    UISystem::EnsureInstalled();
    FitToScreen();
}

void Canvas::OnEnable() {
    FitToScreen();
}

} // namespace rb::engine
