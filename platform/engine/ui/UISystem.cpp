#include "engine/ui/UISystem.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/input/Gui.h"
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

// The enabled layout groups and fitters, and the same grouped by object in hierarchy order, rebuilt when
// either the set or the hierarchy changed.
struct LayoutObject {
    GameObject* Object;
    std::vector<ContentSizeFitter*> Fitters;
    std::vector<LayoutGroup*> Groups;
};
std::vector<Behaviour*> g_LayoutElements;
std::vector<LayoutObject> g_LayoutOrder;
bool g_bLayoutOrderStale = true;
std::uint64_t g_LayoutOrderHierarchy = 0;

// Where an element stands in the walk of the scenes: its root's creation, the sibling indices down to its
// object, then its place among the object's components. Comparing these in order is the depth-first walk.
std::vector<std::uint64_t> WalkPosition(const Behaviour& element) {
    std::vector<std::uint64_t> position;
    const Transform* at = element.GetTransform();
    for (; at->Parent() != nullptr; at = at->Parent()) {
        position.push_back(static_cast<std::uint64_t>(at->GetSiblingIndex()));
    }
    position.push_back(at->GetGameObject()->CreationOrder());
    std::reverse(position.begin(), position.end());
    const std::vector<Component*> components = element.GetGameObject()->Components();
    position.push_back(
        static_cast<std::uint64_t>(std::find(components.begin(), components.end(), &element) - components.begin()));
    return position;
}

const std::vector<LayoutObject>& LayoutOrder() {
    const std::uint64_t hierarchy = World::Get().HierarchyChanges;
    if (!g_bLayoutOrderStale && hierarchy == g_LayoutOrderHierarchy) {
        return g_LayoutOrder;
    }
    std::vector<std::pair<std::vector<std::uint64_t>, Behaviour*>> placed;
    placed.reserve(g_LayoutElements.size());
    for (Behaviour* element : g_LayoutElements) {
        placed.emplace_back(WalkPosition(*element), element);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    g_LayoutOrder.clear();
    for (const auto& [position, element] : placed) {
        if (g_LayoutOrder.empty() || g_LayoutOrder.back().Object != element->GetGameObject()) {
            g_LayoutOrder.push_back({element->GetGameObject(), {}, {}});
        }
        if (auto* fitter = dynamic_cast<ContentSizeFitter*>(element)) {
            g_LayoutOrder.back().Fitters.push_back(fitter);
        } else if (auto* group = dynamic_cast<LayoutGroup*>(element)) {
            g_LayoutOrder.back().Groups.push_back(group);
        }
    }
    g_bLayoutOrderStale = false;
    g_LayoutOrderHierarchy = hierarchy;
    return g_LayoutOrder;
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
    // A press on the immediate-mode GUI (an advertisement's video over the whole screen) is not for what it
    // covers.
    if (Gui::Covers(screenPoint)) {
        return hits;
    }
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
    // Points into the cached order, which nothing below rebuilds: placing rectangles changes no parent.
    std::vector<const LayoutObject*> laidOut;
    for (const LayoutObject& entry : LayoutOrder()) {
        // Enabled elements sit on objects active in the hierarchy; one marked for destruction is left alone.
        if (!World::DoomedObject(*entry.Object)) {
            laidOut.push_back(&entry);
        }
    }
    // Sizes settle from the leaves up (fitters, children first), positions from the root down (groups,
    // parents first). A group that resizes a child can change what that child's fitter wants, so the pass
    // repeats until nothing moves; the bound only guards against two fitters fighting over one rectangle.
    constexpr int kMaxPasses = 8;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (auto it = laidOut.rbegin(); it != laidOut.rend(); ++it) {
            for (ContentSizeFitter* fitter : (*it)->Fitters) {
                changed = fitter->Fit() || changed;
            }
        }
        for (const LayoutObject* entry : laidOut) {
            for (LayoutGroup* group : entry->Groups) {
                changed = group->RebuildIfChanged() || changed;
            }
        }
        if (!changed) {
            break;
        }
    }
}

void UISystem::AddToLayoutPass(Behaviour* element) {
    if (std::find(g_LayoutElements.begin(), g_LayoutElements.end(), element) == g_LayoutElements.end()) {
        g_LayoutElements.push_back(element);
        g_bLayoutOrderStale = true;
    }
}

void UISystem::RemoveFromLayoutPass(Behaviour* element) {
    if (std::erase(g_LayoutElements, element) > 0) {
        g_bLayoutOrderStale = true;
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
