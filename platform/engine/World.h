#pragma once

#include "engine/Clock.h"
#include "engine/Engine.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rb::engine {

class Behaviour;
class Component;
class GameObject;
class Object;
class Transform;

// The engine's state behind the public classes: the objects it owns, the behaviour list, timers and time.
// Engine code only; the front-end and the client go through GameObject, Behaviour, Engine and Time. The
// platform's own tests use its build mode to make templates without the loader.
class World {
public:
    static World& Get();

    // Object ownership and life cycle.
    GameObject* Adopt(std::unique_ptr<GameObject> object);
    void RegisterBehaviour(Behaviour* behaviour);
    // Awake and OnEnable/OnDisable brought in line with each object's state, over the subtree.
    void Sync(GameObject& root);
    void SyncComponent(Component& component);
    // Live, active in the hierarchy, and neither it nor an ancestor is being destroyed.
    static bool Runnable(const GameObject& object);
    // It, its object or an ancestor is waiting for end-of-frame deletion.
    static bool Doomed(const Object& object);
    static bool DoomedObject(const GameObject& object);
    void MakeLive(GameObject& root, int sceneHandle);
    // All roots are live before the first Awake, so that Awake finds the rest of a loaded scene.
    void MakeLive(const std::vector<GameObject*>& roots, int sceneHandle);
    void MarkDestroy(Object* object, float delay);
    void UnregisterComponent(Component& component);
    // Deletes whatever was destroyed, with callbacks (the end-of-frame step).
    void ProcessDestroys();
    void DestroyAllNow();
    bool IsBuilding() const { return m_BuildDepth > 0; }
    void BeginBuild() { ++m_BuildDepth; }
    void EndBuild() { --m_BuildDepth; }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_Objects; }
    // Copies the tree without making it live; `map` receives original -> copy for objects, transforms and
    // components.
    GameObject* Clone(const GameObject& original, Transform* parent, std::unordered_map<const Object*, Object*>& map);
    // Clone, remap references into the clone, place, and make live unless the parent is a template.
    GameObject* Instantiate(const GameObject* original, Transform* parent, const glm::vec3* position,
                            const glm::quat* rotation, std::unordered_map<const Object*, Object*>* mapOut);
    static std::vector<GameObject*> Subtree(GameObject& root);
    int ActiveScene() const { return m_ActiveScene; }
    void SetActiveScene(int handle) { m_ActiveScene = handle; }

    // Timers.
    void AddInvoke(Behaviour* owner, const std::string& name, double delay, double rate, bool repeating,
                   std::function<void()> call);
    void CancelInvoke(const Behaviour* owner, const std::string* name);
    bool IsInvoking(const Behaviour* owner, const std::string* name) const;
    void AddNextFrame(const Object* owner, std::function<void()> call);
    // Asks for a frame once the scaled clock reaches `scaledTime`, for work of this frame's updates that no
    // timer holds (an animation's next clip event); asked afresh each frame, so a stopped one asks no more.
    void RequestFrameAt(double scaledTime);
    // Seconds of the clock until the loop has work of its own: 0 while something waits for the next frame
    // (next-frame calls, Start, scene operations, tweens, destruction), the time to the next timer or delayed
    // destruction otherwise, infinity when nothing is due.
    double SecondsUntilDue() const;
    // Seconds of the clock since the current or last frame began.
    double SinceFrameStart() const { return m_Clock->Now() - m_ClockOrigin - m_LastNow; }

    // The frame loop.
    void Reset(std::shared_ptr<Clock> clock);
    void Frame(double maxAdvance);
    Clock& GetClock() { return *m_Clock; }
    int AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(int handle);
    // Called by Reset so that systems beside the world (tweens, scenes, input) start over too.
    static void AddResetListener(std::function<void()> listener);

    // Time, read by Time.
    double DeltaTime = 0.0;
    double UnscaledDeltaTime = 0.0;
    double ScaledTime = 0.0;
    double UnscaledTime = 0.0;
    double RealTime = 0.0;
    double FixedTime = 0.0;
    double TimeScale = 1.0;
    int FrameCount = 0;
    // Bumped whenever a parent or a sibling order changes, so caches of hierarchy order know to rebuild.
    std::uint64_t HierarchyChanges = 0;
    // End-of-frame destruction steps run since the reset.
    int DestroySteps = 0;
    bool bInFixedStep = false;
    // While the input hooks run: what the front-end feeds then belongs to this frame.
    bool bInInputPhase = false;
    static constexpr double FixedStep = 0.02;

private:
    struct Invocation {
        Behaviour* Owner;
        std::weak_ptr<const void> Life;
        std::string Name;
        double Due;
        double Rate;
        bool bRepeating;
        bool bCancelled;
        std::function<void()> Call;
    };
    struct Deferred {
        const Object* Owner;
        std::weak_ptr<const void> Life;
        std::function<void()> Call;
    };
    struct DelayedDestroy {
        Object* Target;
        std::weak_ptr<const void> Life;
        double Due;
    };

    World();
    void RunHooks(FramePhase phase);
    void RunInvokes();
    void SyncBehaviour(Behaviour& behaviour);
    void StartBehaviours();
    void RunBehaviours(std::vector<Behaviour*>& phase, void (Behaviour::*callback)(), std::uint8_t callbackBit);
    // Drops the behaviours unregistered since the last time and the phases' empty places.
    void CompactBehaviours();

    std::vector<std::unique_ptr<GameObject>> m_Objects;
    // Behaviours in creation order: those waiting for their Start, and for each per-frame phase those that may
    // have that callback. Places are set to null while a pass runs and compacted at the end of the frame.
    std::vector<Behaviour*> m_Unstarted;
    std::vector<Behaviour*> m_FixedUpdates;
    std::vector<Behaviour*> m_Updates;
    std::vector<Behaviour*> m_LateUpdates;
    bool m_bBehavioursUnregistered = false;
    bool m_bBehaviourHoles = false;
    struct Pending {
        Object* Target;
        std::weak_ptr<const void> Life;
    };
    std::vector<Pending> m_PendingDestroy;
    std::vector<DelayedDestroy> m_DelayedDestroys;
    std::vector<Invocation> m_Invokes;
    std::vector<Deferred> m_NextFrame;
    std::map<int, std::pair<FramePhase, std::function<void()>>> m_Hooks;
    std::shared_ptr<Clock> m_Clock;
    double m_ClockOrigin = 0.0;
    double m_LastNow = 0.0;
    int m_NextHook = 1;
    int m_BuildDepth = 0;
    int m_ActiveScene = 1;
    // A behaviour was enabled that has not had its Start yet.
    bool m_bStartPending = false;
    // The earliest RequestFrameAt of the last frame (scaled time).
    double m_RequestedFrameAt = std::numeric_limits<double>::infinity();
};

} // namespace rb::engine
