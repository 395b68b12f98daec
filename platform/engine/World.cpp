/*
 * Owns the game objects and drives the frame. Frame advances the clock, then runs input hooks,
 * scene changes, Start, fixed steps, queued calls, Update, LateUpdate, timers, destruction and
 * drawing hooks, in that order. MakeLive brings trees to life, and Sync compares each component's
 * flags with the state it should be in and calls Awake, OnEnable or OnDisable to match.
 * Destruction is first marked and later carried out by ProcessDestroys. Timers and queued calls
 * hold weak life tokens, which tell them when an owner has gone.
 */
#include "engine/World.h"

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RealClock.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/WakeSignal.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace rb::engine {

namespace {

// Comparisons of due times allow for the rounding of summed frame steps.
constexpr double kEpsilon = 1e-9;
// Bounds on work per frame, so a zero-rate repeat or a destroy loop cannot hang the frame.
constexpr int kMaxCatchUp = 1000;
constexpr int kMaxDestroyPasses = 32;
// A long stall (a debugger, a slow load) drops fixed steps beyond this instead of running hundreds at once.
constexpr int kMaxFixedSteps = 50;

// A static inside the function is built on first use, so listeners may be registered even during
// static initialisation.
std::vector<std::function<void()>>& ResetListeners() {
    static std::vector<std::function<void()>> listeners;
    return listeners;
}

// Gives the copies of the original's UI rectangles the original's places against their anchors, so a copy
// under another parent lays itself out there instead of keeping local positions that were worked out against
// the original's parent (a template's are against its unsized root).
void KeepAnchored(const Transform& original, const std::unordered_map<const Object*, Object*>& map) {
    if (const auto* from = dynamic_cast<const RectTransform*>(&original)) {
        const auto it = map.find(from);
        if (auto* to = it != map.end() ? dynamic_cast<RectTransform*>(it->second) : nullptr) {
            to->SetAnchoredPosition(from->AnchoredPosition());
        }
    }
    // Objects without a UI rectangle are passed through as well, so that rectangles beneath them
    // are still reached.
    for (const Transform* child : original.Children()) {
        KeepAnchored(*child, map);
    }
}

} // namespace

World& World::Get() {
    static World world;
    return world;
}

World::World() : m_Clock(std::make_shared<RealClock>()) {}

void World::AddResetListener(std::function<void()> listener) {
    ResetListeners().push_back(std::move(listener));
}

// Takes ownership. The returned pointer survives growth of m_Objects, since only the unique_ptr
// moves, and ends when the entry is erased.
GameObject* World::Adopt(std::unique_ptr<GameObject> object) {
    m_Objects.push_back(std::move(object));
    return m_Objects.back().get();
}

// Returns a snapshot, so a walk that makes callbacks is not upset when they change the child
// lists.
std::vector<GameObject*> World::Subtree(GameObject& root) {
    // Depth first in sibling order: the order every walk over a tree promises.
    std::vector<GameObject*> result;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* at = stack.back();
        stack.pop_back();
        result.push_back(at);
        const auto& children = at->GetTransform()->Children();
        // Pushed in reverse so the first sibling is popped first: a root R with children A
        // (holding A1) and B gives R, A, A1, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back((*it)->GetGameObject());
        }
    }
    return result;
}

// The gate shared by Awake, enabling, Start and the update passes.
bool World::Runnable(const GameObject& object) {
    return object.IsLive() && object.m_bActiveInHierarchy && !object.m_bDoomedInHierarchy;
}

// An object is doomed by its own mark or by its owner's: a component counts as soon as its game
// object is doomed, even while its own flag is clear.
bool World::Doomed(const Object& object) {
    if (object.IsDestroying()) {
        return true;
    }
    const GameObject* owner = dynamic_cast<const GameObject*>(&object);
    if (owner == nullptr) {
        const auto* component = dynamic_cast<const Component*>(&object);
        owner = component != nullptr ? component->GetGameObject() : nullptr;
    }
    if (owner == nullptr) {
        return false;
    }
    return DoomedObject(*owner);
}

bool World::DoomedObject(const GameObject& object) {
    return object.m_bDoomedInHierarchy;
}

void World::Sync(GameObject& root) {
    for (GameObject* object : Subtree(root)) {
        for (Component* component : object->Components()) {
            SyncComponent(*component);
        }
    }
}

void World::SyncComponent(Component& component) {
    const GameObject* object = component.GetGameObject();
    if (object == nullptr) {
        return;
    }
    if (!component.m_bAwoken && !component.IsDestroying() && Runnable(*object)) {
        // Set before the call, so a nested Sync started from within Awake does not run it a second
        // time.
        component.m_bAwoken = true;
        component.Awake();
    }
    // Comes after Awake because SyncBehaviour enables only what has awoken, which puts Awake ahead
    // of OnEnable.
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        SyncBehaviour(*behaviour);
    }
}

// Compares the wanted state with the last one reported, kept in m_bEnableCalled, and calls back
// only on a difference. Repeated syncs therefore call nothing, and OnEnable and OnDisable
// alternate.
void World::SyncBehaviour(Behaviour& behaviour) {
    const GameObject* object = behaviour.GetGameObject();
    const bool want = object != nullptr && behaviour.m_bAwoken && behaviour.m_bEnabled && !behaviour.IsDestroying() &&
                      Runnable(*object);
    if (want && !behaviour.m_bEnableCalled) {
        behaviour.m_bEnableCalled = true;
        // A behaviour still waiting for its Start makes SecondsUntilDue return 0, so the loop does
        // not sleep over it; enabling one that has started does not set this.
        m_bStartPending = m_bStartPending || !behaviour.m_bStarted;
        behaviour.OnEnable();
    } else if (!want && behaviour.m_bEnableCalled) {
        behaviour.m_bEnableCalled = false;
        behaviour.OnDisable();
    }
}

void World::MakeLive(GameObject& root, int sceneHandle) {
    MakeLive(std::vector<GameObject*>{&root}, sceneHandle);
}

// Works in two passes: all the trees are flagged live before the first callback, so an Awake in
// one tree finds the objects of the others live already.
void World::MakeLive(const std::vector<GameObject*>& roots, int sceneHandle) {
    for (GameObject* root : roots) {
        if (root->GetTransform()->Parent() == nullptr) {
            root->m_SceneHandle = sceneHandle;
        }
        for (GameObject* object : Subtree(*root)) {
            object->m_bLive = true;
        }
    }
    for (GameObject* root : roots) {
        Sync(*root);
    }
}

// Marks an object now for deletion in ProcessDestroys. Marking twice has no effect. A delayed call
// leaves the object unmarked until it is due, so an immediate one can still overtake it.
void World::MarkDestroy(Object* object, float delay) {
    if (object == nullptr || object->m_bDestroying) {
        return;
    }
    if (dynamic_cast<Transform*>(object) != nullptr) {
        Log::Error("Destroy: a transform goes with its object; destroy the game object instead");
        return;
    }
    if (delay > 0.0f) {
        // Due on the scaled clock, so it does not fall due while time is stopped. The token lets
        // the entry lapse if the object dies earlier.
        m_DelayedDestroys.push_back({object, object->LifeToken(), ScaledTime + delay});
        return;
    }
    object->m_bDestroying = true;
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        gameObject->RefreshHierarchyFlags();
    }
    m_PendingDestroy.push_back({object, object->LifeToken()});
}

// A new behaviour enters all four lists; RunBehaviours later takes it out of a phase whose
// callback is flagged as empty.
void World::RegisterBehaviour(Behaviour* behaviour) {
    m_Unstarted.push_back(behaviour);
    m_FixedUpdates.push_back(behaviour);
    m_Updates.push_back(behaviour);
    m_LateUpdates.push_back(behaviour);
}

void World::UnregisterComponent(Component& component) {
    // Marked rather than searched for in every list, so destroying many objects stays linear.
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        behaviour->m_bUnregistered = true;
        m_bBehavioursUnregistered = true;
    }
}

// StartBehaviours and RunBehaviours index into these lists and only set entries to null; the
// actual removal happens here. The first branch sweeps out nulls too, so one sweep serves when
// both flags are set.
void World::CompactBehaviours() {
    if (m_bBehavioursUnregistered) {
        const auto gone = [](const Behaviour* b) { return b == nullptr || b->m_bUnregistered; };
        for (auto* phase : {&m_Unstarted, &m_FixedUpdates, &m_Updates, &m_LateUpdates}) {
            std::erase_if(*phase, gone);
        }
    } else if (m_bBehaviourHoles) {
        for (auto* phase : {&m_Unstarted, &m_FixedUpdates, &m_Updates, &m_LateUpdates}) {
            std::erase(*phase, nullptr);
        }
    }
    m_bBehavioursUnregistered = false;
    m_bBehaviourHoles = false;
}

void World::ProcessDestroys() {
    for (auto& delayed : m_DelayedDestroys) {
        if (!delayed.Life.expired() && delayed.Due <= ScaledTime + kEpsilon) {
            // With the token dropped, the erase below removes this entry together with those whose
            // target has died.
            delayed.Life.reset();
            // The delay of 0 matters: it marks the target without appending to the list being
            // walked.
            MarkDestroy(delayed.Target, 0.0f);
        }
    }
    std::erase_if(m_DelayedDestroys, [](const DelayedDestroy& d) { return d.Life.expired(); });

    for (int pass = 0; pass < kMaxDestroyPasses && !m_PendingDestroy.empty(); ++pass) {
        std::vector<Pending> batch;
        // Swapped out so that whatever the callbacks destroy lands in the emptied list and forms
        // the next pass.
        batch.swap(m_PendingDestroy);

        std::vector<GameObject*> objects;
        std::unordered_set<const GameObject*> objectSet;
        std::vector<Component*> components;
        for (const Pending& pending : batch) {
            if (pending.Life.expired()) {
                continue;
            }
            if (auto* root = dynamic_cast<GameObject*>(pending.Target)) {
                for (GameObject* object : Subtree(*root)) {
                    // The set removes duplicates while the vector keeps the order: if a parent and
                    // its child were both destroyed, the child is handled once.
                    if (objectSet.insert(object).second) {
                        // Flagged throughout the subtree, so that SyncBehaviour below finds none
                        // of it wanted and sends OnDisable to whatever was enabled.
                        object->m_bDestroying = true;
                        object->m_bDoomedInHierarchy = true;
                        objects.push_back(object);
                    }
                }
            } else if (auto* component = dynamic_cast<Component*>(pending.Target)) {
                components.push_back(component);
            }
        }
        // Components destroyed alone whose object goes too are handled with the object.
        std::erase_if(components, [&](Component* c) { return objectSet.count(c->GetGameObject()) > 0; });

        // Every OnDisable, then every OnDestroy, and only then deletion, so callbacks still see intact parents.
        std::vector<Component*> all = components;
        for (GameObject* object : objects) {
            for (Component* component : object->Components()) {
                all.push_back(component);
            }
        }
        for (Component* component : all) {
            if (auto* behaviour = dynamic_cast<Behaviour*>(component)) {
                SyncBehaviour(*behaviour);
            }
        }
        for (Component* component : all) {
            // A component that never awoke gets no OnDestroy, and clearing the flag first keeps
            // the call from being made twice.
            if (component->m_bAwoken) {
                component->m_bAwoken = false;
                component->OnDestroy();
            }
        }
        for (Component* component : all) {
            UnregisterComponent(*component);
        }
        // Before deletion: the lists must not keep pointers to deleted behaviours.
        CompactBehaviours();

        // These were destroyed alone; their objects live on and only give up the component.
        for (Component* component : components) {
            component->GetGameObject()->RemoveComponent(*component);
        }
        for (GameObject* object : objects) {
            Transform* transform = object->GetTransform();
            // Only the top of a destroyed tree hangs on a survivor. Links inside the set vanish
            // with both their ends.
            if (transform->Parent() != nullptr && objectSet.count(transform->Parent()->GetGameObject()) == 0) {
                transform->Unlink();
            }
        }
        std::erase_if(m_Objects, [&](const std::unique_ptr<GameObject>& o) { return objectSet.count(o.get()) > 0; });
    }
    if (!m_PendingDestroy.empty()) {
        Log::Error("Destroy: objects kept destroying others for too many passes; the rest waits a frame");
    }
}

void World::DestroyAllNow() {
    // Earlier marks can be dropped, since the subtrees of all the roots take in those objects and
    // components as well.
    m_PendingDestroy.clear();
    for (const auto& object : m_Objects) {
        if (object->GetTransform()->Parent() == nullptr) {
            // Set directly because MarkDestroy ignores an object already marked, and its entry has
            // just been cleared.
            object->m_bDestroying = true;
            object->m_bDoomedInHierarchy = true;
            m_PendingDestroy.push_back({object.get(), object->LifeToken()});
        }
    }
    ProcessDestroys();
    // Whatever OnDestroy created meanwhile goes without callbacks.
    m_PendingDestroy.clear();
    // Links are cut before the list is emptied, so no transform refers to one deleted a moment
    // earlier.
    for (const auto& object : m_Objects) {
        object->GetTransform()->m_Parent = nullptr;
        object->GetTransform()->m_Children.clear();
    }
    m_Objects.clear();
    m_Unstarted.clear();
    m_FixedUpdates.clear();
    m_Updates.clear();
    m_LateUpdates.clear();
    m_bBehavioursUnregistered = false;
    m_bBehaviourHoles = false;
}

// Copies one object, then its children by recursion in sibling order. The map pairs originals with
// their copies, for objects, transforms and components alike, so that references and UI places can
// be carried over afterwards.
GameObject* World::Clone(const GameObject& original, Transform* parent,
                         std::unordered_map<const Object*, Object*>& map) {
    auto copy = std::unique_ptr<GameObject>(new GameObject(original.Name()));
    copy->m_Tag = original.m_Tag;
    copy->m_bActiveSelf = original.m_bActiveSelf;
    std::unique_ptr<Transform> transform;
    // Copied as the derived type where there is one; a plain Transform would lose the rectangle.
    if (const RectTransform* rect = original.GetRectTransform()) {
        transform = std::make_unique<RectTransform>(*rect);
    } else {
        transform = std::make_unique<Transform>(*original.GetTransform());
    }
    copy->m_Transform = transform.get();
    copy->AttachComponent(std::move(transform), nullptr);
    GameObject* raw = Adopt(std::move(copy));
    // Linked by hand instead of through SetParent, which would convert the pose and call Sync in
    // the middle of the copy.
    if (parent != nullptr) {
        raw->m_Transform->m_Parent = parent;
        parent->m_Children.push_back(raw->m_Transform);
        ++HierarchyChanges;
    }
    raw->RefreshHierarchyFlags();
    map[&original] = raw;
    map[original.GetTransform()] = raw->m_Transform;

    // Slot 0 is the transform, which has been copied above.
    for (std::size_t i = 1; i < original.m_Components.size(); ++i) {
        const auto& slot = original.m_Components[i];
        if (slot.Clone == nullptr) {
            Log::Warning("Instantiate: a component of " + original.Name() + " cannot be cloned and is left out");
            continue;
        }
        if (Component* cloned = slot.Clone(*slot.Component, *raw)) {
            map[slot.Component.get()] = cloned;
        }
    }
    for (const Transform* child : original.GetTransform()->Children()) {
        Clone(*child->GetGameObject(), raw->m_Transform, map);
    }
    return raw;
}

// Clones the tree without a parent, redirects its references, attaches it, poses it and only then
// makes it live. The caller may ask for the map to find the copy of a given original.
GameObject* World::Instantiate(const GameObject* original, Transform* parent, const glm::vec3* position,
                               const glm::quat* rotation, std::unordered_map<const Object*, Object*>* mapOut) {
    if (original == nullptr) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    std::unordered_map<const Object*, Object*> map;
    BeginBuild();
    GameObject* clone = Clone(*original, nullptr, map);
    // Needs the finished map, since a reference may point to an object that is cloned later in the
    // walk.
    ComponentRegistry::RemapReferences(map);
    if (parent != nullptr) {
        // The false keeps the local pose, so the clone sits under the new parent as the original
        // sat under its own.
        clone->GetTransform()->SetParent(parent, false);
        KeepAnchored(*original->GetTransform(), map);
    }
    // Posed before it goes live, so Awake already sees the final place.
    if (position != nullptr) {
        clone->GetTransform()->SetPosition(*position);
    }
    if (rotation != nullptr) {
        clone->GetTransform()->SetRotation(*rotation);
    }
    EndBuild();
    // Under a parent that is not live, such as a template, the clone stays dormant too. Inside an
    // enclosing build nothing goes live here either.
    const bool live = parent == nullptr || parent->GetGameObject()->IsLive();
    if (live && !IsBuilding()) {
        MakeLive(*clone, m_ActiveScene);
    }
    if (mapOut != nullptr) {
        *mapOut = std::move(map);
    }
    return clone;
}

void World::AddInvoke(Behaviour* owner, const std::string& name, double delay, double rate, bool repeating,
                      std::function<void()> call) {
    // Due is kept in scaled time, and a negative delay counts as 0.
    m_Invokes.push_back(
        {owner, owner->LifeToken(), name, ScaledTime + std::max(0.0, delay), rate, repeating, false, std::move(call)});
}

// Only sets a flag, because the caller may itself be a timer with RunInvokes halfway through the
// list; the entries are erased at the end of that run. A null name cancels everything of the
// owner's.
void World::CancelInvoke(const Behaviour* owner, const std::string* name) {
    for (auto& invocation : m_Invokes) {
        if (invocation.Owner == owner && (name == nullptr || invocation.Name == *name)) {
            invocation.bCancelled = true;
        }
    }
}

bool World::IsInvoking(const Behaviour* owner, const std::string* name) const {
    return std::any_of(m_Invokes.begin(), m_Invokes.end(), [&](const Invocation& invocation) {
        return invocation.Owner == owner && !invocation.bCancelled && !invocation.Life.expired() &&
               (name == nullptr || invocation.Name == *name);
    });
}

// A call without an owner gets an empty token, which also reads as expired, so Frame tells the two
// cases apart by the owner pointer.
void World::AddNextFrame(const Object* owner, std::function<void()> call) {
    m_NextFrame.push_back(
        {owner, owner != nullptr ? owner->LifeToken() : std::weak_ptr<const void>{}, std::move(call)});
}

// Tells how long the loop may sleep, in unscaled seconds: 0 when work is already waiting, infinity
// when nothing is scheduled or time is stopped.
double World::SecondsUntilDue() const {
    if (!m_NextFrame.empty() || m_bStartPending || !m_PendingDestroy.empty() || SceneManager::HasPending() ||
        Tweens::ActiveCount() > 0) {
        return 0.0;
    }
    // Gathers the nearest due time in scaled seconds, then divides by the scale: a timer 3 scaled
    // seconds away is 6 seconds away at a TimeScale of 0.5.
    double due = m_RequestedFrameAt - ScaledTime;
    for (const Invocation& invocation : m_Invokes) {
        if (!invocation.bCancelled && !invocation.Life.expired()) {
            due = std::min(due, invocation.Due - ScaledTime);
        }
    }
    for (const DelayedDestroy& destroy : m_DelayedDestroys) {
        if (!destroy.Life.expired()) {
            due = std::min(due, destroy.Due - ScaledTime);
        }
    }
    if (due == std::numeric_limits<double>::infinity()) {
        return due;
    }
    // Timers run on scaled time; stopped time never reaches them.
    return TimeScale > 0.0 ? std::max(0.0, due / TimeScale) : std::numeric_limits<double>::infinity();
}

// The earliest request wins; a later time does not push back one already made.
void World::RequestFrameAt(double scaledTime) {
    m_RequestedFrameAt = std::min(m_RequestedFrameAt, scaledTime);
}

void World::RunInvokes() {
    // Fixed up front, so invocations added by a call are first looked at next frame.
    const std::size_t count = m_Invokes.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Catches up on a repeat that fell behind: with Due 1.0, Rate 0.1 and ScaledTime 1.25 it
        // calls for 1.0, 1.1 and 1.2, then stops with Due at 1.3.
        for (int round = 0; round < kMaxCatchUp; ++round) {
            // Calls may add invocations; index afresh after each one.
            Invocation& invocation = m_Invokes[i];
            if (invocation.bCancelled || invocation.Life.expired() || Doomed(*invocation.Owner)) {
                invocation.bCancelled = true;
                break;
            }
            if (invocation.Due > ScaledTime + kEpsilon) {
                break;
            }
            // Settled before the call, so a one-shot no longer counts as invoking inside its own
            // callback and a repeat can cancel itself. A rate of 0 puts Due two epsilons ahead,
            // beyond the tolerance of one, which ends the rounds for this frame.
            if (!invocation.bRepeating) {
                invocation.bCancelled = true;
            } else if (invocation.Rate > 0.0) {
                invocation.Due += invocation.Rate;
            } else {
                // Rate 0: once per frame.
                invocation.Due = ScaledTime + 2 * kEpsilon;
            }
            // A copy, because the callback may add invocations and make m_Invokes reallocate,
            // destroying the stored function while it runs.
            auto call = invocation.Call;
            call();
            // What a timer changed may be polled by the next frame's updates.
            WakeSignal::Notify();
            if (!m_Invokes[i].bRepeating) {
                break;
            }
        }
    }
    std::erase_if(m_Invokes, [](const Invocation& invocation) { return invocation.bCancelled; });
}

void World::StartBehaviours() {
    // Behaviours created by a Start start in the same pass.
    for (std::size_t i = 0; i < m_Unstarted.size(); ++i) {
        Behaviour* behaviour = m_Unstarted[i];
        // A behaviour that is not ready, for instance because it is inactive, keeps its place and
        // is tried again in later frames.
        if (behaviour != nullptr && !behaviour->m_bStarted && behaviour->m_bEnableCalled &&
            !behaviour->IsDestroying() && Runnable(*behaviour->GetGameObject())) {
            behaviour->m_bStarted = true;
            m_Unstarted[i] = nullptr;
            m_bBehaviourHoles = true;
            behaviour->Start();
        }
    }
}

void World::RunBehaviours(std::vector<Behaviour*>& phase, void (Behaviour::*callback)(), std::uint8_t callbackBit) {
    // Behaviours created during this pass wait for their Start next frame.
    const std::size_t count = phase.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = phase[i];
        // Tested for each entry at its turn, since an earlier callback in the same pass may have
        // disabled or destroyed this one.
        if (behaviour != nullptr && behaviour->m_bStarted && behaviour->m_bEnableCalled && !behaviour->IsDestroying() &&
            Runnable(*behaviour->GetGameObject())) {
            (behaviour->*callback)();
            // A behaviour whose bit is set in m_EmptyCallbacks leaves this list, which saves the
            // call in later frames. It is nulled, not erased, so the indexes of this loop stay
            // right.
            if ((behaviour->m_EmptyCallbacks & callbackBit) != 0) {
                phase[i] = nullptr;
                m_bBehaviourHoles = true;
            }
        }
    }
}

int World::AddHook(FramePhase phase, std::function<void()> hook) {
    // Handles count up and are not reused, even across Reset, so an old handle cannot remove
    // someone else's hook.
    const int handle = m_NextHook++;
    m_Hooks.emplace(handle, std::make_pair(phase, std::move(hook)));
    return handle;
}

void World::RemoveHook(int handle) {
    m_Hooks.erase(handle);
}

// Collects handles first and looks each one up again before its call, because a hook may add or
// remove others. One removed meanwhile is skipped; one added waits for the next run of the phase.
void World::RunHooks(FramePhase phase) {
    std::vector<int> handles;
    for (const auto& [handle, hook] : m_Hooks) {
        if (hook.first == phase) {
            handles.push_back(handle);
        }
    }
    for (int handle : handles) {
        auto it = m_Hooks.find(handle);
        if (it != m_Hooks.end()) {
            // Copied so that a hook can remove itself while it runs.
            auto hook = it->second.second;
            hook();
        }
    }
}

void World::Reset(std::shared_ptr<Clock> clock) {
    // Objects go first, while timers, hooks and the old clock still exist for their callbacks;
    // whatever those callbacks queue is cleared by the lines after.
    DestroyAllNow();
    m_DelayedDestroys.clear();
    m_Invokes.clear();
    m_NextFrame.clear();
    m_RequestedFrameAt = std::numeric_limits<double>::infinity();
    m_Hooks.clear();
    m_Clock = clock != nullptr ? std::move(clock) : std::make_shared<ManualClock>();
    // Frame measures from this origin, so time starts at 0 whatever the new clock reads.
    m_ClockOrigin = m_Clock->Now();
    m_LastNow = 0.0;
    DeltaTime = UnscaledDeltaTime = ScaledTime = UnscaledTime = RealTime = FixedTime = 0.0;
    TimeScale = 1.0;
    FrameCount = 0;
    DestroySteps = 0;
    bInFixedStep = false;
    SceneManager::ResetState();
    // Listeners come last and find the world already reset.
    for (const auto& listener : ResetListeners()) {
        listener();
    }
}

void World::Frame(double maxAdvance) {
    m_Clock->BeginFrame(maxAdvance);
    const double now = m_Clock->Now() - m_ClockOrigin;
    // A clock that steps back gives a delta of 0, so time does not run backwards.
    UnscaledDeltaTime = std::max(0.0, now - m_LastNow);
    m_LastNow = now;
    DeltaTime = UnscaledDeltaTime * TimeScale;
    ScaledTime += DeltaTime;
    UnscaledTime += UnscaledDeltaTime;
    RealTime = now;
    ++FrameCount;

    // Taken before anything of this frame runs, so a call queued at any point of a frame (input, scene loads,
    // Start and the fixed steps included) waits for the next one.
    std::vector<Deferred> deferred;
    deferred.swap(m_NextFrame);

    bInInputPhase = true;
    RunHooks(FramePhase::Input);
    bInInputPhase = false;
    SceneManager::ProcessPending();

    // Cleared before the pass, not after it: a behaviour enabled by a Start or later in the frame
    // raises it again and brings the next frame at once.
    m_bStartPending = false;
    StartBehaviours();

    int steps = 0;
    // Runs as many whole steps as fit and carries the rest over. With a step of 0.02, for
    // instance, FixedTime 0 and ScaledTime 0.05 give two steps and leave 0.01 for the next frame.
    while (FixedTime + FixedStep <= ScaledTime + kEpsilon) {
        if (++steps > kMaxFixedSteps) {
            // Without this jump the backlog would still be there in the next frame.
            FixedTime = ScaledTime;
            break;
        }
        FixedTime += FixedStep;
        bInFixedStep = true;
        RunBehaviours(m_FixedUpdates, &Behaviour::FixedUpdate, Behaviour::FixedUpdateBit);
        bInFixedStep = false;
    }

    for (auto& call : deferred) {
        const bool owned = call.Owner != nullptr;
        // A call without an owner runs regardless; an owned one is dropped if its owner has died
        // or been doomed since it was queued.
        if (!owned || (!call.Life.expired() && !Doomed(*call.Owner))) {
            call.Call();
        }
    }

    // This frame satisfies the requests made so far; those made from Update onwards count for the
    // frames to come.
    m_RequestedFrameAt = std::numeric_limits<double>::infinity();
    RunBehaviours(m_Updates, &Behaviour::Update, Behaviour::UpdateBit);
    RunBehaviours(m_LateUpdates, &Behaviour::LateUpdate, Behaviour::LateUpdateBit);
    RunHooks(FramePhase::AfterLate);

    RunInvokes();

    // Placed after the updates and timers, so an object destroyed in any of them still exists,
    // though no longer called, until they are done.
    ProcessDestroys();
    ++DestroySteps;
    // Needed even when nothing was destroyed, to sweep out the nulls left by StartBehaviours and
    // by empty callbacks.
    CompactBehaviours();

    RunHooks(FramePhase::Draw);
}

} // namespace rb::engine
