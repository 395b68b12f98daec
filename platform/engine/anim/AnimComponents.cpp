/*
 * Turns the authored JSON of an Animator into parameters, states and transitions. Registration
 * binds two plain fields and hands the three list properties to reader functions, which walk an
 * array, check each item and pass it to the animator through its Add and Set calls. The readers
 * share no state and report malformed input by returning false. An item is added as soon as it has
 * been read, so those before a bad one stay on the animator.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/anim/Animator.h"

#include <algorithm>
#include <utility>

namespace rb::engine {

namespace {

using nlohmann::json;

// Matches the exact, case-sensitive spelling. A JSON value that is not a string equals none of the
// names and gives false, and `out` is written only on a match.
bool ReadParameterType(const json& value, AnimatorParameterType& out) {
    static const std::pair<const char*, AnimatorParameterType> kTypes[] = {{"Float", AnimatorParameterType::Float},
                                                                           {"Int", AnimatorParameterType::Int},
                                                                           {"Bool", AnimatorParameterType::Bool},
                                                                           {"Trigger", AnimatorParameterType::Trigger}};
    for (const auto& [name, type] : kTypes) {
        if (value == name) {
            out = type;
            return true;
        }
    }
    return false;
}

bool ReadConditionMode(const json& value, AnimatorCondition::Mode& out) {
    using Mode = AnimatorCondition::Mode;
    static const std::pair<const char*, Mode> kModes[] = {{"If", Mode::If},           {"IfNot", Mode::IfNot},
                                                          {"Greater", Mode::Greater}, {"Less", Mode::Less},
                                                          {"Equals", Mode::Equals},   {"NotEqual", Mode::NotEqual}};
    for (const auto& [name, mode] : kModes) {
        if (value == name) {
            out = mode;
            return true;
        }
    }
    return false;
}

// {"name": "IsMove", "type": "Bool", "default": false}; the default is optional.
bool ReadParameters(Animator& animator, const json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const auto& item : value) {
        // Left unset until ReadParameterType succeeds; the check below returns before anything
        // reads it otherwise.
        AnimatorParameterType type;
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("type") ||
            !ReadParameterType(item["type"], type)) {
            return false;
        }
        const std::string name = item["name"].get<std::string>();
        // Added before its default is applied, because the setters below find the parameter by
        // name.
        animator.AddParameter(name, type);
        if (!item.contains("default")) {
            continue;
        }
        const json& initial = item["default"];
        // The default must fit the declared type. A Float takes any number, so 2 becomes 2.0, but
        // an Int takes only an integer: 2 passes while 2.0 fails the whole read. A Trigger's
        // default is ignored, whatever it holds.
        if (type == AnimatorParameterType::Float && initial.is_number()) {
            animator.SetFloat(name, initial.get<float>());
        } else if (type == AnimatorParameterType::Int && initial.is_number_integer()) {
            animator.SetInteger(name, initial.get<int>());
        } else if (type == AnimatorParameterType::Bool && initial.is_boolean()) {
            animator.SetBool(name, initial.get<bool>());
        } else if (type != AnimatorParameterType::Trigger) {
            return false;
        }
    }
    return true;
}

// {"name": "Jump", "length": 0.8, "loop": false, "speed": 1, "events": [{"time": 0.3, "function": "OnAttackEffect"}],
//  "keys": [{"time": 0.4, "position": [0, 0.5, 0], "rotation": [0, 0, 0]}]}
bool ReadStates(Animator& animator, const json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const auto& item : value) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
            return false;
        }
        AnimatorState state;
        state.Name = item["name"].get<std::string>();
        // value() falls back to the default only when the key is absent; a present value that
        // cannot convert, such as a string for the length, throws instead of returning false.
        state.Length = item.value("length", 1.0f);
        state.bLoop = item.value("loop", true);
        state.Speed = item.value("speed", 1.0f);
        for (const auto& event : item.value("events", json::array())) {
            if (!event.is_object() || !event.contains("function") || !event["function"].is_string()) {
                return false;
            }
            state.Events.push_back({event.value("time", 0.0f), event["function"].get<std::string>()});
        }
        for (const auto& key : item.value("keys", json::array())) {
            AnimationKey read;
            // The fallbacks are JSON too, so absent and authored values go through the same
            // ReadValue conversion, and a failed one rejects the list.
            if (!key.is_object() || !ComponentRegistry::ReadValue(read.Time, key.value("time", json(0.0)), nullptr) ||
                !ComponentRegistry::ReadValue(read.Position, key.value("position", json::array({0, 0, 0})), nullptr) ||
                !ComponentRegistry::ReadValue(read.Rotation, key.value("rotation", json::array({0, 0, 0})), nullptr)) {
                return false;
            }
            state.Keys.push_back(read);
        }
        // Keys may be authored in any order: times 0.8, 0, 0.4 are stored as 0, 0.4, 0.8. Keys
        // with equal times have no guaranteed order between them. Events keep their authored
        // order.
        std::sort(state.Keys.begin(), state.Keys.end(),
                  [](const AnimationKey& a, const AnimationKey& b) { return a.Time < b.Time; });
        animator.AddState(state);
    }
    return true;
}

// {"from": "Idle" (absent: any state), "to": "Jump", "exitTime": 0.9,
//  "conditions": [{"parameter": "Jump", "mode": "If", "threshold": 0}]}
bool ReadTransitions(Animator& animator, const json& value) {
    if (!value.is_array()) {
        return false;
    }
    for (const auto& item : value) {
        if (!item.is_object() || !item.contains("to") || !item["to"].is_string()) {
            return false;
        }
        AnimatorTransition transition;
        // State names are stored as text and not looked up here, so a misspelt one does not make
        // this reader fail.
        transition.From = item.value("from", std::string());
        transition.To = item["to"].get<std::string>();
        // An absent exit time is stored as -1, which keeps it distinct from an authored 0.
        transition.ExitTime = item.value("exitTime", -1.0f);
        for (const auto& condition : item.value("conditions", json::array())) {
            AnimatorCondition read;
            // A missing mode means "If", but an unknown one fails the read.
            if (!condition.is_object() || !condition.contains("parameter") || !condition["parameter"].is_string() ||
                !ReadConditionMode(condition.value("mode", json("If")), read.Test)) {
                return false;
            }
            read.Parameter = condition["parameter"].get<std::string>();
            read.Threshold = condition.value("threshold", 0.0f);
            transition.Conditions.push_back(read);
        }
        // Added only once all its conditions have been read, so a bad condition never leaves a
        // half-filled transition behind.
        animator.AddTransition(transition);
    }
    return true;
}

} // namespace

void RegisterAnimComponents() {
    ComponentRegistry::Register<Animator>("Animator")
        .Field("Speed", &Animator::m_Speed)
        .Field("DefaultState", &Animator::m_DefaultState)
        .Setter("Parameters", ReadParameters)
        .Setter("States", ReadStates)
        .Setter("Transitions", ReadTransitions);
}

} // namespace rb::engine
