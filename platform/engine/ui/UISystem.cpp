#include "engine/ui/UISystem.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

namespace rb::engine {

namespace {

bool g_bInstalled = false;
bool g_bListening = false;
// The screen size the screen-space canvases were last fitted to, to notice a resize made through Screen alone.
glm::vec2 g_FittedScreen{0.0f};

// Every active object of the live scenes, depth first in sibling order, roots in creation order.
template <class Visit>
void ForEachLiveObject(Visit visit) {
    struct Walker {
        Visit& Callback;
        void operator()(GameObject& object) {
            if (!object.ActiveSelf() || object.IsDestroying()) {
                return;
            }
            Callback(object);
            for (Transform* child : object.GetTransform()->Children()) {
                (*this)(*child->GetGameObject());
            }
        }
    };
    Walker walk{visit};
    // Copied: a visitor's side effects (a layout) never create objects, but a Ref-safe snapshot costs little.
    std::vector<GameObject*> roots;
    for (const auto& object : World::Get().Objects()) {
        if (object->IsLive() && object->GetTransform()->Parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    for (GameObject* root : roots) {
        walk(*root);
    }
}

// The enabled raycaster of the nearest canvas on the way up from the graphic that has one.
const GraphicRaycaster* FindRaycaster(const Graphic& graphic) {
    for (const Transform* at = graphic.GetTransform(); at != nullptr; at = at->Parent()) {
        const GameObject* object = at->GetGameObject();
        if (object->GetComponent<Canvas>() == nullptr) {
            continue;
        }
        for (const GraphicRaycaster* raycaster : object->GetComponents<GraphicRaycaster>()) {
            if (raycaster->Enabled()) {
                return raycaster;
            }
        }
    }
    return nullptr;
}

} // namespace

std::vector<Graphic*> UISystem::DrawOrder() {
    UpdateLayouts();
    struct Entry {
        Graphic* Item;
        int Order;
    };
    std::vector<Entry> entries;
    ForEachLiveObject([&](GameObject& object) {
        for (Graphic* graphic : object.GetComponents<Graphic>()) {
            if (graphic->Enabled() && graphic->GetRectTransform() != nullptr) {
                if (const Canvas* canvas = graphic->GetCanvas()) {
                    entries.push_back({graphic, canvas->EffectiveSortingOrder()});
                }
            }
        }
    });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Order < b.Order; });
    std::vector<Graphic*> order;
    order.reserve(entries.size());
    for (const Entry& entry : entries) {
        order.push_back(entry.Item);
    }
    return order;
}

std::vector<Graphic*> UISystem::RaycastAll(const glm::vec2& screenPoint) {
    std::vector<Graphic*> hits;
    const std::vector<Graphic*> order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* graphic = *it;
        if (!graphic->RaycastTarget() ||
            graphic->GetCanvas()->EffectiveRenderMode() != Canvas::RenderMode::ScreenSpace) {
            continue;
        }
        const GraphicRaycaster* raycaster = FindRaycaster(*graphic);
        if (raycaster == nullptr || !CanvasGroup::EffectiveBlocksRaycasts(*graphic->GetGameObject())) {
            continue;
        }
        if (raycaster->bIgnoreTransparent && graphic->DrawColor().a <= 0.0f) {
            continue;
        }
        const std::optional<Rect> clip = graphic->ClipRect();
        if (clip && !clip->Contains(screenPoint)) {
            continue;
        }
        if (graphic->GetRectTransform()->ContainsWorldPoint(screenPoint)) {
            hits.push_back(graphic);
        }
    }
    return hits;
}

GameObject* UISystem::Raycast(const glm::vec2& screenPoint) {
    const std::vector<Graphic*> hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front()->GetGameObject();
}

void UISystem::FitScreenCanvases() {
    g_FittedScreen = Canvas::ScreenSize();
    ForEachLiveObject([](GameObject& object) {
        for (Canvas* canvas : object.GetComponents<Canvas>()) {
            if (canvas->Enabled()) {
                canvas->FitToScreen();
            }
        }
    });
}

void UISystem::UpdateLayouts() {
    if (Canvas::ScreenSize() != g_FittedScreen) {
        FitScreenCanvases();
    }
    std::vector<GameObject*> laidOut;
    ForEachLiveObject([&](GameObject& object) {
        if (object.GetComponent<LayoutGroup>() != nullptr || object.GetComponent<ContentSizeFitter>() != nullptr) {
            laidOut.push_back(&object);
        }
    });
    // Sizes settle from the leaves up (fitters, children first), positions from the root down (groups,
    // parents first). A group that resizes a child can change what that child's fitter wants, so the pass
    // repeats until nothing moves; the bound only guards against two fitters fighting over one rectangle.
    constexpr int kMaxPasses = 8;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (auto it = laidOut.rbegin(); it != laidOut.rend(); ++it) {
            for (ContentSizeFitter* fitter : (*it)->GetComponents<ContentSizeFitter>()) {
                if (fitter->Enabled()) {
                    changed = fitter->Fit() || changed;
                }
            }
        }
        for (GameObject* object : laidOut) {
            for (LayoutGroup* group : object->GetComponents<LayoutGroup>()) {
                if (group->Enabled()) {
                    changed = group->RebuildIfChanged() || changed;
                }
            }
        }
        if (!changed) {
            break;
        }
    }
}

void UISystem::EnsureInstalled() {
    if (!g_bListening) {
        g_bListening = true;
        World::AddResetListener([] {
            g_bInstalled = false;
            EventSystem::Clear();
        });
    }
    if (!g_bInstalled) {
        g_bInstalled = true;
        World::Get().AddHook(FramePhase::AfterLate, [] { UpdateLayouts(); });
    }
}

} // namespace rb::engine
