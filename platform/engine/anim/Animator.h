#pragma once

#include "engine/Behaviour.h"
#include "engine/anim/AnimatorParameter.h"
#include "engine/anim/AnimatorState.h"
#include "engine/anim/AnimatorTransition.h"

#include <string>
#include <vector>

namespace rb::engine {

// A model's animation state machine: parameters the game sets, states with clip lengths and events, and
// transitions on conditions. Parameters are kept in their authored order. Setting a parameter that does not
// exist or has another type logs a warning and changes nothing. Disabled animators keep their parameters
// but do not advance.
class Animator : public Behaviour {
public:
    void AddParameter(const std::string& name, AnimatorParameterType type);
    const std::vector<AnimatorParameter>& Parameters() const { return m_Parameters; }
    const AnimatorParameter* FindParameter(const std::string& name) const;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Whether the trigger is set and not yet used.
    bool GetTrigger(const std::string& name) const;

    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    // The first state added is the default unless another is named.
    void AddState(const AnimatorState& state);
    void AddTransition(const AnimatorTransition& transition);
    void SetDefaultState(const std::string& name);
    const std::vector<AnimatorState>& States() const { return m_States; }
    // Empty while the animator has no states.
    const std::string& CurrentStateName() const;
    // Played fraction of the current state (beyond 1 for looping states that went round).
    float NormalizedTime() const;
    // Jumps to the named state from its start; false (and a warning) when there is none.
    bool Play(const std::string& state);
    // Advances the state machine by `seconds` of animation time (before speed); Update calls it each frame.
    void Step(float seconds);

    void Awake() override;
    void Update() override;

private:
    friend void RegisterAnimComponents();
    AnimatorParameter* Find(const std::string& name, AnimatorParameterType type, const char* use);
    const AnimatorParameter* Find(const std::string& name, AnimatorParameterType type, const char* use) const;
    int StateIndex(const std::string& name) const;
    bool Holds(const AnimatorCondition& condition, int parameterIndex) const;
    void Enter(int state);
    void FireEvents(const AnimatorState& state, float from, float to);
    // Places the object as the current state's keys say at its time.
    void Pose();
    // A picture that changes only at clip events (a die's faces) must not wait for the loop's longest sleep.
    void RequestFrameForNextEvent() const;
    // Looks the names of the transitions up once: the step runs every frame for every model.
    void Resolve();

    std::vector<AnimatorParameter> m_Parameters;
    std::vector<AnimatorState> m_States;
    std::vector<AnimatorTransition> m_Transitions;
    // A transition's names as indices: its source as the first state of that name (kAnyState for any, kNone for
    // no such state), its target state and its conditions' parameters (kNone where missing). States are matched
    // by name, so m_StateNames holds, for each state, the first state sharing its name.
    struct ResolvedTransition {
        int From;
        int To;
        std::vector<int> Parameters;
    };
    static constexpr int kAnyState = -1;
    static constexpr int kNone = -2;
    std::vector<ResolvedTransition> m_Resolved;
    std::vector<int> m_StateNames;
    // Indices into m_Transitions in their authored order: those from any state, and for each state (by its
    // first state of the same name) those leaving it.
    std::vector<int> m_AnyStateTransitions;
    std::vector<std::vector<int>> m_TransitionsFrom;
    bool m_bResolved = false;
    std::string m_DefaultState;
    float m_Speed = 1.0f;
    int m_Current = -1;
    float m_StateTime = 0.0f;
    // Only animators with keyed states move their object, from its pose at Awake.
    bool m_bPoses = false;
    glm::vec3 m_RestPosition{0.0f};
    glm::quat m_RestRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace rb::engine
