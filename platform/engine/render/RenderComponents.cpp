#include "engine/render/RenderComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace rb::engine {

namespace {

using nlohmann::json;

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
        AnimatorParameterType type;
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("type") ||
            !ReadParameterType(item["type"], type)) {
            return false;
        }
        const std::string name = item["name"].get<std::string>();
        animator.AddParameter(name, type);
        if (!item.contains("default")) {
            continue;
        }
        const json& initial = item["default"];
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

// {"name": "Jump", "length": 0.8, "loop": false, "speed": 1, "events": [{"time": 0.3, "function": "OnAttackEffect"}]}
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
        state.Length = item.value("length", 1.0f);
        state.bLoop = item.value("loop", true);
        state.Speed = item.value("speed", 1.0f);
        for (const auto& event : item.value("events", json::array())) {
            if (!event.is_object() || !event.contains("function") || !event["function"].is_string()) {
                return false;
            }
            state.Events.push_back({event.value("time", 0.0f), event["function"].get<std::string>()});
        }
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
        transition.From = item.value("from", std::string());
        transition.To = item["to"].get<std::string>();
        transition.ExitTime = item.value("exitTime", -1.0f);
        for (const auto& condition : item.value("conditions", json::array())) {
            AnimatorCondition read;
            if (!condition.is_object() || !condition.contains("parameter") || !condition["parameter"].is_string() ||
                !ReadConditionMode(condition.value("mode", json("If")), read.Test)) {
                return false;
            }
            read.Parameter = condition["parameter"].get<std::string>();
            read.Threshold = condition.value("threshold", 0.0f);
            transition.Conditions.push_back(read);
        }
        animator.AddTransition(transition);
    }
    return true;
}

template <class T>
void RegisterRendererFields(ComponentRegistry::Builder<T>& builder) {
    builder
        .Setter("Color",
                [](T& r, const json& v) {
                    Color color;
                    if (!ComponentRegistry::ReadValue(color, v, nullptr)) {
                        return false;
                    }
                    r.GetMaterial()->SetColor(color);
                    return true;
                })
        .Setter("MainTex",
                [](T& r, const json& v) {
                    if (!v.is_string()) {
                        return false;
                    }
                    r.GetMaterial()->SetTexture(Material::MainTexture, v.get<std::string>());
                    return true;
                })
        .Setter("Material",
                [](T& r, const json& v) {
                    if (!v.is_string()) {
                        return false;
                    }
                    r.GetMaterial()->SetName(v.get<std::string>());
                    return true;
                })
        .Setter("SortingOrder", [](T& r, const json& v) {
            if (!v.is_number_integer()) {
                return false;
            }
            r.SetSortingOrder(v.get<int>());
            return true;
        });
}

} // namespace

void RegisterFxComponents() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("FieldOfView", &Camera::m_FieldOfView)
        .Field("NearClip", &Camera::m_Near)
        .Field("FarClip", &Camera::m_Far)
        .Field("Orthographic", &Camera::m_bOrthographic)
        .Field("OrthographicSize", &Camera::m_OrthographicSize)
        .Field("Depth", &Camera::m_Depth)
        .Field("BackgroundColor", &Camera::m_Background);

    auto primitive = ComponentRegistry::Register<PrimitiveRenderer>("PrimitiveRenderer");
    RegisterRendererFields(primitive);
    primitive.Setter("Shape", [](PrimitiveRenderer& r, const json& v) {
        PrimitiveShape shape;
        if (!v.is_string() || !PrimitiveRenderer::ParseShape(v.get<std::string>(), shape)) {
            return false;
        }
        r.SetShape(shape);
        return true;
    });
    auto mesh = ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    RegisterRendererFields(mesh);
    mesh.Field("Mesh", static_cast<std::string MeshRenderer::*>(&MeshRenderer::m_Mesh));
    auto skinned = ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterRendererFields(skinned);
    skinned.Field("Mesh", static_cast<std::string SkinnedMeshRenderer::*>(&MeshRenderer::m_Mesh));
    auto sprite = ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    RegisterRendererFields(sprite);
    sprite.Field("Sprite", &SpriteRenderer::m_Sprite);

    ComponentRegistry::Register<Animator>("Animator")
        .Field("Speed", &Animator::m_Speed)
        .Field("DefaultState", &Animator::m_DefaultState)
        .Setter("Parameters", ReadParameters)
        .Setter("States", ReadStates)
        .Setter("Transitions", ReadTransitions);

    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("Duration", &ParticleSystem::m_Duration)
        .Field("Looping", &ParticleSystem::m_bLooping)
        .Field("PlayOnAwake", &ParticleSystem::m_bPlayOnAwake)
        .Field("EmissionRate", &ParticleSystem::m_EmissionRate)
        .Field("StartLifetime", &ParticleSystem::m_StartLifetime)
        .Field("StartSpeed", &ParticleSystem::m_StartSpeed)
        .Field("StartSize", &ParticleSystem::m_StartSize)
        .Field("StartColor", &ParticleSystem::m_StartColor)
        .Field("MaxParticles", &ParticleSystem::m_MaxParticles);

    ComponentRegistry::Register<AudioSource>("AudioSource")
        .Setter("Clip",
                [](AudioSource& s, const json& v) {
                    if (!v.is_string()) {
                        return false;
                    }
                    // A length authored beside it (any order) wins over the resolver's.
                    const float length = s.m_ClipLength;
                    s.SetClip(v.get<std::string>());
                    if (length > 0.0f) {
                        s.m_ClipLength = length;
                    }
                    return true;
                })
        .Field("ClipLength", &AudioSource::m_ClipLength)
        .Field("Volume", &AudioSource::m_Volume)
        .Field("Loop", &AudioSource::m_bLoop)
        .Field("PlayOnAwake", &AudioSource::m_bPlayOnAwake)
        .Field("Mute", &AudioSource::m_bMute)
        .Field("Pitch", &AudioSource::m_Pitch)
        .Field("SpatialBlend", &AudioSource::m_SpatialBlend)
        .Field("MaxDistance", &AudioSource::m_MaxDistance)
        .Field("Priority", &AudioSource::m_Priority);
    ComponentRegistry::Register<AudioListener>("AudioListener");

    ComponentRegistry::Register<BoxCollider>("BoxCollider")
        .Field("Center", &BoxCollider::m_Center)
        .Field("Size", &BoxCollider::m_Size)
        .Field("IsTrigger", &BoxCollider::m_bIsTrigger);
}

} // namespace rb::engine
