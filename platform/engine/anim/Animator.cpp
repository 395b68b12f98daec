/*
 * Advances a clock through the current state's clip, fires the events it passes, takes at most one
 * transition and then poses the object from keys. Step does all of this in that order; Update
 * calls it each frame and then asks for a frame at the next event. States, transitions and
 * parameters refer to each other by name, so Resolve turns the names into indices, and each Add
 * method clears m_bResolved to have that redone in the next step. Awake must record the rest pose
 * before the first step, because Pose offsets from it.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/IAnimationEventReceiver.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Maths.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb::engine {

namespace {

// Bounds the events of one step over a very short looping clip.
constexpr int kMaxEventLoops = 16;

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Float:
        return "Float";
    case AnimatorParameterType::Int:
        return "Int";
    case AnimatorParameterType::Bool:
        return "Bool";
    case AnimatorParameterType::Trigger:
        return "Trigger";
    }
    return "?";
}

} // namespace

// Adding a name again replaces the entry in place: its value returns to the default while its
// index stays. A new entry can make the vector reallocate, so do not hold a pointer from
// FindParameter across this call.
void Animator::AddParameter(const std::string& name, AnimatorParameterType type) {
    m_bResolved = false;
    for (auto& parameter : m_Parameters) {
        if (parameter.Name == name) {
            parameter = AnimatorParameter{name, type};
            return;
        }
    }
    m_Parameters.push_back(AnimatorParameter{name, type});
}

const AnimatorParameter* Animator::FindParameter(const std::string& name) const {
    for (const auto& parameter : m_Parameters) {
        if (parameter.Name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

// Shared lookup of the typed getters and setters. It warns and returns null when the name is
// missing or the type differs, which the getters turn into false or zero.
const AnimatorParameter* Animator::Find(const std::string& name, AnimatorParameterType type, const char* use) const {
    const AnimatorParameter* parameter = FindParameter(name);
    if (parameter == nullptr) {
        Log::Warning("Animator: " + std::string(use) + " of a parameter that does not exist: " + name);
        return nullptr;
    }
    if (parameter->Type != type) {
        Log::Warning("Animator: parameter " + name + " is not of type " + TypeName(type));
        return nullptr;
    }
    return parameter;
}

AnimatorParameter* Animator::Find(const std::string& name, AnimatorParameterType type, const char* use) {
    return const_cast<AnimatorParameter*>(static_cast<const Animator*>(this)->Find(name, type, use));
}

void Animator::SetBool(const std::string& name, bool value) {
    if (auto* parameter = Find(name, AnimatorParameterType::Bool, "SetBool")) {
        parameter->BoolValue = value;
    }
}

bool Animator::GetBool(const std::string& name) const {
    const auto* parameter = Find(name, AnimatorParameterType::Bool, "GetBool");
    return parameter != nullptr && parameter->BoolValue;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (auto* parameter = Find(name, AnimatorParameterType::Int, "SetInteger")) {
        parameter->IntValue = value;
    }
}

int Animator::GetInteger(const std::string& name) const {
    const auto* parameter = Find(name, AnimatorParameterType::Int, "GetInteger");
    return parameter != nullptr ? parameter->IntValue : 0;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (auto* parameter = Find(name, AnimatorParameterType::Float, "SetFloat")) {
        parameter->FloatValue = value;
    }
}

float Animator::GetFloat(const std::string& name) const {
    const auto* parameter = Find(name, AnimatorParameterType::Float, "GetFloat");
    return parameter != nullptr ? parameter->FloatValue : 0.0f;
}

void Animator::SetTrigger(const std::string& name) {
    if (auto* parameter = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) {
        parameter->BoolValue = true;
    }
}

void Animator::ResetTrigger(const std::string& name) {
    if (auto* parameter = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) {
        parameter->BoolValue = false;
    }
}

bool Animator::GetTrigger(const std::string& name) const {
    const auto* parameter = Find(name, AnimatorParameterType::Trigger, "GetTrigger");
    return parameter != nullptr && parameter->BoolValue;
}

void Animator::AddState(const AnimatorState& state) {
    m_bResolved = false;
    m_States.push_back(state);
    // Stays true once any state has keys, so that a state without keys also goes through Pose and
    // puts the object back at rest.
    m_bPoses = m_bPoses || !state.Keys.empty();
    if (m_DefaultState.empty()) {
        m_DefaultState = state.Name;
    }
    if (m_Current < 0) {
        m_Current = 0;
    }
}

void Animator::AddTransition(const AnimatorTransition& transition) {
    m_bResolved = false;
    m_Transitions.push_back(transition);
}

void Animator::Resolve() {
    m_StateNames.clear();
    for (const auto& state : m_States) {
        // States named Idle, Run, Idle give 0, 1, 0, so both Idle states share the transitions
        // listed under index 0.
        m_StateNames.push_back(StateIndex(state.Name));
    }
    m_Resolved.clear();
    for (const auto& transition : m_Transitions) {
        ResolvedTransition resolved;
        if (transition.From.empty()) {
            resolved.From = kAnyState;
        } else {
            const int from = StateIndex(transition.From);
            // StateIndex answers -1 for a missing name, which is also the value of kAnyState.
            // Mapping it to kNone keeps a transition with an unknown source from leaving every
            // state.
            resolved.From = from >= 0 ? from : kNone;
        }
        resolved.To = StateIndex(transition.To);
        for (const auto& condition : transition.Conditions) {
            const AnimatorParameter* parameter = FindParameter(condition.Parameter);
            // The offset from the start of m_Parameters is the index. One entry is pushed per
            // condition, kNone included, because Step reads both lists with the same position.
            resolved.Parameters.push_back(parameter != nullptr ? static_cast<int>(parameter - m_Parameters.data())
                                                               : kNone);
        }
        m_Resolved.push_back(std::move(resolved));
    }
    m_AnyStateTransitions.clear();
    m_TransitionsFrom.assign(m_States.size(), {});
    for (std::size_t i = 0; i < m_Resolved.size(); ++i) {
        const int from = m_Resolved[i].From;
        if (from == kAnyState) {
            // Going through the transitions by index keeps their authored order within each list,
            // and the first one that can be taken wins.
            m_AnyStateTransitions.push_back(static_cast<int>(i));
        } else if (from >= 0) {
            m_TransitionsFrom[static_cast<std::size_t>(from)].push_back(static_cast<int>(i));
        }
    }
    m_bResolved = true;
}

void Animator::SetDefaultState(const std::string& name) {
    m_DefaultState = name;
    // Before the first step the animator still stands at its default.
    const int index = StateIndex(name);
    if (index >= 0 && m_StateTime == 0.0f) {
        Enter(index);
    }
}

const std::string& Animator::CurrentStateName() const {
    static const std::string kNone;
    return m_Current >= 0 ? m_States[m_Current].Name : kNone;
}

float Animator::NormalizedTime() const {
    if (m_Current < 0) {
        return 0.0f;
    }
    const float length = m_States[m_Current].Length;
    // Not wrapped for loops: 2.5 seconds into a 1 second clip gives 2.5. A clip without length
    // counts as fully played, so an ExitTime of up to 1 does not hold it back.
    return length > 0.0f ? m_StateTime / length : 1.0f;
}

int Animator::StateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < m_States.size(); ++i) {
        if (m_States[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Animator::Play(const std::string& state) {
    const int index = StateIndex(state);
    if (index < 0) {
        Log::Warning("Animator: no state " + state);
        return false;
    }
    // Restarts the state even when it is already the current one. The object's pose follows at the
    // next Step.
    Enter(index);
    return true;
}

void Animator::Enter(int state) {
    m_Current = state;
    m_StateTime = 0.0f;
}

bool Animator::Holds(const AnimatorCondition& condition, int parameterIndex) const {
    // A missing parameter fails every test, IfNot and NotEqual included.
    if (parameterIndex < 0) {
        return false;
    }
    const AnimatorParameter* parameter = &m_Parameters[static_cast<std::size_t>(parameterIndex)];
    // All types are compared as floats, a bool or trigger as 1 or 0, so Equals and NotEqual are
    // exact float comparisons.
    float value = parameter->FloatValue;
    if (parameter->Type == AnimatorParameterType::Int) {
        value = static_cast<float>(parameter->IntValue);
    } else if (parameter->Type == AnimatorParameterType::Bool || parameter->Type == AnimatorParameterType::Trigger) {
        value = parameter->BoolValue ? 1.0f : 0.0f;
    }
    switch (condition.Test) {
    case AnimatorCondition::Mode::If:
        return value != 0.0f;
    case AnimatorCondition::Mode::IfNot:
        return value == 0.0f;
    case AnimatorCondition::Mode::Greater:
        return value > condition.Threshold;
    case AnimatorCondition::Mode::Less:
        return value < condition.Threshold;
    case AnimatorCondition::Mode::Equals:
        return value == condition.Threshold;
    case AnimatorCondition::Mode::NotEqual:
        return value != condition.Threshold;
    }
    return false;
}

// Collects copies of the due names before calling any receiver, so a receiver may change the
// states without disturbing the list. The range includes `from` and excludes `to`, so an event on
// the boundary of two steps fires once, in the later step.
void Animator::FireEvents(const AnimatorState& state, float from, float to) {
    if (state.Events.empty() || to <= from || GetGameObject() == nullptr) {
        return;
    }
    std::vector<std::string> due;
    const float length = state.Length;
    if (!state.bLoop || length <= 0.0f) {
        for (const auto& event : state.Events) {
            if (event.Time >= from && event.Time < to) {
                due.push_back(event.Function);
            }
        }
    } else {
        // Events in [from, to) of the clip repeated every `length` seconds.
        const int first = static_cast<int>(std::floor(from / length));
        // Both end passes count, as a step can start in one and end in another. With length 1,
        // from 0.9 and to 1.1, passes 0 and 1 are checked: an event at 0.95 fires in pass 0, and
        // one at 0.05 fires in pass 1 as 1.05. Passes beyond the cap are dropped.
        const int last = std::min(first + kMaxEventLoops, static_cast<int>(std::floor(to / length)));
        for (int loop = first; loop <= last; ++loop) {
            for (const auto& event : state.Events) {
                const float at = event.Time + static_cast<float>(loop) * length;
                if (at >= from && at < to) {
                    due.push_back(event.Function);
                }
            }
        }
    }
    if (due.empty()) {
        return;
    }
    std::vector<IAnimationEventReceiver*> receivers;
    for (Component* component : GetGameObject()->Components()) {
        if (auto* receiver = dynamic_cast<IAnimationEventReceiver*>(component)) {
            receivers.push_back(receiver);
        }
    }
    for (const auto& function : due) {
        for (auto* receiver : receivers) {
            receiver->OnAnimationEvent(function);
        }
    }
}

void Animator::Step(float seconds) {
    if (m_States.empty()) {
        return;
    }
    if (m_Current < 0) {
        const int start = StateIndex(m_DefaultState);
        Enter(start >= 0 ? start : 0);
    }
    const AnimatorState& state = m_States[m_Current];
    const float from = m_StateTime;
    // A negative product is held at zero, so the clock stands still rather than running backwards.
    float to = from + std::max(0.0f, seconds * m_Speed * state.Speed);
    if (!state.bLoop) {
        // A clip that does not loop stops at its length. The inner max covers a clock already
        // beyond it, which then stays put instead of jumping back.
        to = std::min(to, std::max(state.Length, from));
    }
    // Stored before the events go out, so that a receiver calling Play is not overwritten. Events
    // come before transitions, so a parameter set by a receiver counts in this same step.
    m_StateTime = to;
    FireEvents(state, from, to);

    // At most one transition a step; any-state transitions first, as they usually interrupt.
    if (!m_bResolved) {
        Resolve();
    }
    // Tries one transition and reports whether it was taken. Nothing changes until all checks have
    // passed, so a failed attempt leaves its triggers set for a later one.
    const auto taken = [this](int index) {
        const AnimatorTransition& transition = m_Transitions[static_cast<std::size_t>(index)];
        const ResolvedTransition& resolved = m_Resolved[static_cast<std::size_t>(index)];
        const int target = resolved.To;
        // An any-state transition into the current state is skipped; otherwise it would restart
        // that state on each step while its conditions hold.
        if (target < 0 || (resolved.From == kAnyState && target == m_Current)) {
            return false;
        }
        if (transition.ExitTime >= 0.0f && NormalizedTime() < transition.ExitTime) {
            return false;
        }
        for (std::size_t c = 0; c < transition.Conditions.size(); ++c) {
            if (!Holds(transition.Conditions[c], resolved.Parameters[c])) {
                return false;
            }
        }
        // Parameter names are unique (AddParameter replaces), so each condition names at most one.
        for (const int parameter : resolved.Parameters) {
            if (parameter >= 0 &&
                m_Parameters[static_cast<std::size_t>(parameter)].Type == AnimatorParameterType::Trigger) {
                m_Parameters[static_cast<std::size_t>(parameter)].BoolValue = false;
            }
        }
        // The new state starts at time 0; what remained of the step is not carried over into it.
        Enter(target);
        return true;
    };
    for (const std::vector<int>* candidates :
         {&m_AnyStateTransitions, &m_TransitionsFrom[static_cast<std::size_t>(m_StateNames[m_Current])]}) {
        for (const int index : *candidates) {
            if (taken(index)) {
                Pose();
                return;
            }
        }
    }
    Pose();
}

void Animator::Pose() {
    if (!m_bPoses || m_Current < 0) {
        return;
    }
    const AnimatorState& state = m_States[m_Current];
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    const std::vector<AnimationKey>& keys = state.Keys;
    if (!keys.empty()) {
        float t = m_StateTime;
        if (state.bLoop && state.Length > 0.0f) {
            t = std::fmod(t, state.Length);
        }
        const auto next = std::find_if(keys.begin(), keys.end(), [t](const AnimationKey& k) { return k.Time >= t; });
        // Outside the range of the keys the nearest one is held, so a loop does not blend from its
        // last key back to its first.
        if (next == keys.begin() || next == keys.end()) {
            const AnimationKey& held = next == keys.end() ? keys.back() : keys.front();
            position = held.Position;
            rotation = held.Rotation;
        } else {
            const AnimationKey& before = *(next - 1);
            const float span = next->Time - before.Time;
            // With keys at 0 and 2 seconds, a time of 0.5 gives a share of 0.25.
            const float share = span > 0.0f ? (t - before.Time) / span : 1.0f;
            position = Maths::Lerp(before.Position, next->Position, share);
            rotation = Maths::Lerp(before.Rotation, next->Rotation, share);
        }
    }
    Transform* transform = GetTransform();
    // Offsets go onto the recorded rest pose, not the present one, so they do not add up over the
    // steps. Other changes to the local pose are overwritten.
    transform->SetLocalPosition(m_RestPosition + position);
    transform->SetLocalRotation(m_RestRotation * Maths::Euler(rotation));
}

void Animator::Awake() {
    m_RestPosition = GetTransform()->LocalPosition();
    m_RestRotation = GetTransform()->LocalRotation();
    // Authored fields arrive in any order; by now the default state is known.
    if (!m_States.empty() && m_StateTime == 0.0f) {
        // Looked up again because SetDefaultState may have been given the name before its state
        // was added. An unknown name falls back to the first state.
        const int start = StateIndex(m_DefaultState);
        Enter(start >= 0 ? start : 0);
    }
}

void Animator::Update() {
    Step(Time::DeltaTime());
    RequestFrameForNextEvent();
}

void Animator::RequestFrameForNextEvent() const {
    if (m_Current < 0) {
        return;
    }
    const AnimatorState& state = m_States[static_cast<std::size_t>(m_Current)];
    const float rate = m_Speed * state.Speed;
    if (state.Events.empty() || rate <= 0.0f) {
        return;
    }
    const bool bLoops = state.bLoop && state.Length > 0.0f;
    const float into = bLoops ? std::fmod(m_StateTime, state.Length) : m_StateTime;
    float next = std::numeric_limits<float>::infinity();
    for (const auto& event : state.Events) {
        // An event exactly at `into` is still to come, matching FireEvents, whose range leaves out
        // its end.
        if (event.Time >= into) {
            next = std::min(next, event.Time - into);
        } else if (bLoops) {
            // Wraps into the next pass: with length 2, `into` at 1.5 and an event at 0.5, the
            // event is 1 second of clip away.
            next = std::min(next, event.Time + state.Length - into);
        }
    }
    if (next != std::numeric_limits<float>::infinity()) {
        World& world = World::Get();
        // Dividing by the rate turns clip seconds into scaled world seconds: 1 second of clip at
        // rate 2 is 0.5 away.
        world.RequestFrameAt(world.ScaledTime + next / rate);
    }
}

} // namespace rb::engine
