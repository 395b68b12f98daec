#pragma once

#include "engine/GameObject.h"
#include "engine/Maths.h"
#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rb::engine {

class Font;
class Sprite;
class Texture;

// Finds what a reference field names while a file loads: an object by its path from the file's top level.
using ObjectResolver = std::function<GameObject*(const std::string& path)>;

// Component types by name, each with a factory and one setter per authored field, for the .stage/.mold
// loader. Engine types register themselves; the framework and the client register theirs before loading.
//
//   ComponentRegistry::Register<MapNode>("MapNode")
//       .Field("Price", &MapNode::Price)          // float, int, bool, string, enum, std::vector<int>, ...
//       .Field("Target", &MapNode::Target)        // T*, Ref<T> (GameObject, Transform or a component)
//       .Field("Faces", &MapNode::Faces)          // textures, sprites, fonts by asset name ("Assets/...")
//       .Setter("Mode", [](MapNode& c, const nlohmann::json& v) { return v.is_string(); });
class ComponentRegistry {
public:
    enum class SetResult { Ok, UnknownField, BadValue };

    // What a field setter gets: the JSON value and the resolver of the file being loaded.
    using Setter = std::function<bool(Component&, const nlohmann::json&, const ObjectResolver&)>;
    // Rewrites a reference field after cloning: originals to their copies.
    using Remapper = std::function<void(Component&, const std::unordered_map<const Object*, Object*>&)>;

    struct TypeInfo {
        std::string Name;
        std::function<Component*(GameObject&)> Add;
        std::function<bool(const Component&)> IsInstance;
        std::map<std::string, Setter> Fields;
        std::vector<Remapper> Remappers;
    };

    template <class T>
    class Builder {
    public:
        explicit Builder(TypeInfo& info) : m_Info(info) {}

        template <class M>
        Builder& Field(const std::string& name, M T::*member) {
            m_Info.Fields[name] = [member](Component& c, const nlohmann::json& v, const ObjectResolver& r) {
                return ReadValue(static_cast<T&>(c).*member, v, r);
            };
            if constexpr (IsReference<M>::value) {
                m_Info.Remappers.push_back(
                    [member](Component& c, const auto& map) { RemapValue(static_cast<T&>(c).*member, map); });
            }
            return *this;
        }

        // A field the member-pointer form does not fit; answer false for a value of the wrong shape.
        Builder& Setter(const std::string& name, std::function<bool(T&, const nlohmann::json&)> setter) {
            m_Info.Fields[name] = [setter](Component& c, const nlohmann::json& v, const ObjectResolver&) {
                return setter(static_cast<T&>(c), v);
            };
            return *this;
        }

    private:
        TypeInfo& m_Info;
    };

    // Registers (or replaces) the type under `name`.
    template <class T>
    static Builder<T> Register(const std::string& name) {
        TypeInfo& info = Define(name, typeid(T).name());
        info.Add = [](GameObject& object) -> Component* { return object.AddComponent<T>(); };
        info.IsInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return Builder<T>(info);
    }

    // Forgets a type (tests that register stand-ins for types the engine does not know).
    static void Unregister(const std::string& name);
    static bool Has(const std::string& name);
    static const TypeInfo* Find(const std::string& name);
    // Adds a new component of the named type; null (and an error naming the type) when unknown.
    static Component* Add(GameObject& object, const std::string& name);
    static SetResult SetField(Component& component, const std::string& typeName, const std::string& field,
                              const nlohmann::json& value, const ObjectResolver& resolver);
    // The first component on the object that is of the named type (derived types count).
    static Component* GetComponent(const GameObject& object, const std::string& name);
    // Points every registered reference field of the copies at the copies of what the originals named.
    static void RemapReferences(const std::unordered_map<const Object*, Object*>& map);

    // Reads one value of a known C++ type from its authored JSON form.
    template <class M>
    static bool ReadValue(M& out, const nlohmann::json& value, const ObjectResolver& resolver);

    // Assets authored by name, null for JSON null; a name that does not load is logged by the loader and
    // read as null, so the rest of the file still builds. A sprite covers its whole texture.
    static bool ReadAsset(std::shared_ptr<const Texture>& out, const nlohmann::json& value);
    static bool ReadAsset(std::shared_ptr<const Sprite>& out, const nlohmann::json& value);
    static bool ReadAsset(std::shared_ptr<Font>& out, const nlohmann::json& value);

private:
    template <class M>
    struct IsReference : std::false_type {};
    template <class X>
    struct IsReference<X*> : std::is_base_of<Object, X> {};
    template <class X>
    struct IsReference<Ref<X>> : std::true_type {};
    template <class X>
    struct IsReference<std::vector<X>> : IsReference<X> {};

    static TypeInfo& Define(const std::string& name, const char* cppType);
    static Object* ResolveReference(const nlohmann::json& value, const ObjectResolver& resolver,
                                    const std::function<Object*(GameObject&)>& pick);
    static bool ReadFloats(const nlohmann::json& value, float* out, int count, int optionalTail);

    template <class X>
    static bool ReadPointer(X*& out, const nlohmann::json& value, const ObjectResolver& resolver);
    template <class M>
    static void RemapValue(M& value, const std::unordered_map<const Object*, Object*>& map);
};

template <class X>
bool ComponentRegistry::ReadPointer(X*& out, const nlohmann::json& value, const ObjectResolver& resolver) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    Object* found = ResolveReference(value, resolver, [](GameObject& object) -> Object* {
        if constexpr (std::is_same_v<X, GameObject>) {
            return &object;
        } else if constexpr (std::is_base_of_v<Transform, X>) {
            return dynamic_cast<X*>(object.GetTransform());
        } else {
            return object.GetComponent<X>();
        }
    });
    X* typed = dynamic_cast<X*>(found);
    if (found != nullptr && typed == nullptr) {
        return false;
    }
    out = typed;
    return typed != nullptr;
}

template <class M>
bool ComponentRegistry::ReadValue(M& out, const nlohmann::json& value, const ObjectResolver& resolver) {
    if constexpr (std::is_same_v<M, bool>) {
        if (!value.is_boolean()) {
            return false;
        }
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<M>) {
        if (!value.is_number_integer()) {
            return false;
        }
        out = static_cast<M>(value.get<std::underlying_type_t<M>>());
        return true;
    } else if constexpr (std::is_integral_v<M>) {
        if (!value.is_number_integer()) {
            return false;
        }
        out = value.get<M>();
        return true;
    } else if constexpr (std::is_floating_point_v<M>) {
        if (!value.is_number()) {
            return false;
        }
        out = value.get<M>();
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (!value.is_string()) {
            return false;
        }
        out = value.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<M, glm::vec2>) {
        return ReadFloats(value, &out.x, 2, 0);
    } else if constexpr (std::is_same_v<M, glm::vec3>) {
        return ReadFloats(value, &out.x, 3, 0);
    } else if constexpr (std::is_same_v<M, glm::vec4>) {
        // Colours may leave out alpha (opaque).
        out.w = 1.0f;
        return ReadFloats(value, &out.x, 4, 1);
    } else if constexpr (requires { ReadAsset(out, value); }) {
        return ReadAsset(out, value);
    } else if constexpr (std::is_pointer_v<M>) {
        return ReadPointer(out, value, resolver);
    } else if constexpr (IsReference<M>::value && !std::is_pointer_v<M> && !requires { typename M::value_type; }) {
        typename std::remove_reference_t<decltype(*out.Get())>* pointer = nullptr;
        if (!ReadPointer(pointer, value, resolver)) {
            return false;
        }
        out = pointer;
        return true;
    } else if constexpr (requires {
                             typename M::value_type;
                             out.push_back(typename M::value_type{});
                         }) {
        if (!value.is_array()) {
            return false;
        }
        M list;
        for (const auto& item : value) {
            typename M::value_type element{};
            if (!ReadValue(element, item, resolver)) {
                return false;
            }
            list.push_back(std::move(element));
        }
        out = std::move(list);
        return true;
    } else {
        static_assert(sizeof(M) == 0, "no authored form for this field type; use Setter");
        return false;
    }
}

template <class M>
void ComponentRegistry::RemapValue(M& value, const std::unordered_map<const Object*, Object*>& map) {
    if constexpr (std::is_pointer_v<M>) {
        if (auto it = map.find(value); it != map.end()) {
            value = static_cast<M>(it->second);
        }
    } else if constexpr (requires { value.Get(); }) {
        auto* pointer = value.Get();
        RemapValue(pointer, map);
        value = pointer;
    } else {
        for (auto& element : value) {
            RemapValue(element, map);
        }
    }
}

} // namespace rb::engine
