/*
 * Holds the table that maps component type names to factories, type tests and field setters, and
 * answers the loader's requests from it. Every access goes through GetRegistry, which registers
 * the engine's own types on first use. Registration creates an entry with Define, which the
 * Register template and its Builder then fill; Add, SetField and GetComponent later look it up
 * through Find. After cloning, RemapReferences uses the same entries to redirect copied
 * references.
 */
#include "engine/ComponentRegistry.h"

#include "engine/EngineComponents.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"

namespace rb::engine {

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<ComponentRegistry::TypeInfo>> Types;
    std::map<std::string, std::string> CppTypes;
    bool bEngineTypes = false;
};

Registry& GetRegistry() {
    static Registry registry;
    // Engine types are there before anyone asks; the flag guards the registration's own calls.
    if (!registry.bEngineTypes) {
        // Raised before the call, since each registration comes back through Define to this
        // function and would otherwise start the engine registration again without end.
        registry.bEngineTypes = true;
        RegisterEngineComponents();
    }
    return registry;
}

// An asset field: null for JSON null, else loaded by name.
template <class A, class Load>
bool ReadNamed(A& out, const nlohmann::json& value, Load load) {
    if (value.is_null()) {
        out = nullptr;
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    // A load that gives null still counts as success; only a value that is neither null nor a
    // string is answered with false.
    out = load(value.get<std::string>());
    return true;
}

} // namespace

bool ComponentRegistry::ReadAsset(std::shared_ptr<const Texture>& out, const nlohmann::json& value) {
    return ReadNamed(out, value, [](const std::string& name) { return Texture::Load(name); });
}

bool ComponentRegistry::ReadAsset(std::shared_ptr<const Sprite>& out, const nlohmann::json& value) {
    return ReadNamed(out, value, [](const std::string& name) { return Sprite::FromTexture(Texture::Load(name)); });
}

bool ComponentRegistry::ReadAsset(std::shared_ptr<Font>& out, const nlohmann::json& value) {
    return ReadNamed(out, value, [](const std::string& name) { return Font::Load(name); });
}

// Registering a name again replaces the whole entry, so its earlier fields are gone and pointers
// from Find to the old entry dangle. Add and IsInstance are empty until Register fills them.
ComponentRegistry::TypeInfo& ComponentRegistry::Define(const std::string& name, const char* cppType) {
    auto& registry = GetRegistry();
    auto& slot = registry.Types[name];
    // Must compare before CppTypes is overwritten below; the same C++ type registered again passes
    // without a warning.
    if (slot != nullptr && registry.CppTypes[name] != cppType) {
        Log::Warning("ComponentRegistry: " + name + " registered again for another type; the new one wins");
    }
    registry.CppTypes[name] = cppType;
    slot = std::make_unique<TypeInfo>();
    slot->Name = name;
    return *slot;
}

void ComponentRegistry::Unregister(const std::string& name) {
    auto& registry = GetRegistry();
    registry.Types.erase(name);
    registry.CppTypes.erase(name);
}

bool ComponentRegistry::Has(const std::string& name) {
    return Find(name) != nullptr;
}

const ComponentRegistry::TypeInfo* ComponentRegistry::Find(const std::string& name) {
    auto& registry = GetRegistry();
    auto it = registry.Types.find(name);
    return it != registry.Types.end() ? it->second.get() : nullptr;
}

Component* ComponentRegistry::Add(GameObject& object, const std::string& name) {
    const TypeInfo* info = Find(name);
    if (info == nullptr) {
        Log::Error("ComponentRegistry: unknown component type " + name);
        return nullptr;
    }
    return info->Add(object);
}

// Setters cast the component with static_cast and no check, so the caller must pass one that
// really is of the type registered under typeName.
ComponentRegistry::SetResult ComponentRegistry::SetField(Component& component, const std::string& typeName,
                                                         const std::string& field, const nlohmann::json& value,
                                                         const ObjectResolver& resolver) {
    const TypeInfo* info = Find(typeName);
    if (info == nullptr) {
        return SetResult::UnknownField;
    }
    auto it = info->Fields.find(field);
    if (it == info->Fields.end()) {
        return SetResult::UnknownField;
    }
    return it->second(component, value, resolver) ? SetResult::Ok : SetResult::BadValue;
}

Component* ComponentRegistry::GetComponent(const GameObject& object, const std::string& name) {
    const TypeInfo* info = Find(name);
    if (info == nullptr) {
        return nullptr;
    }
    for (Component* component : object.Components()) {
        if (info->IsInstance(*component)) {
            return component;
        }
    }
    return nullptr;
}

// A component may match several registered types, for instance a base and a derived one, and the
// remappers of each are run. References to objects that are not in the map keep their value, so a
// copy still points at things outside the cloned set.
void ComponentRegistry::RemapReferences(const std::unordered_map<const Object*, Object*>& map) {
    auto& registry = GetRegistry();
    for (const auto& [original, copy] : map) {
        auto* component = dynamic_cast<Component*>(copy);
        if (component == nullptr) {
            continue;
        }
        for (const auto& [name, info] : registry.Types) {
            if (!info->Remappers.empty() && info->IsInstance(*component)) {
                for (const auto& remap : info->Remappers) {
                    remap(*component, map);
                }
            }
        }
    }
}

// With {"ref": "Panel/Icon", "component": "Transform"} the resolver finds the object at Panel/Icon
// and its transform is returned; without "component", pick chooses by the field's own type. Null
// covers both a malformed value and a target not found, and ReadPointer turns it into a failed
// read.
Object* ComponentRegistry::ResolveReference(const nlohmann::json& value, const ObjectResolver& resolver,
                                            const std::function<Object*(GameObject&)>& pick) {
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string() || !resolver) {
        return nullptr;
    }
    GameObject* object = resolver(value["ref"].get<std::string>());
    if (object == nullptr) {
        return nullptr;
    }
    if (value.contains("component")) {
        if (!value["component"].is_string()) {
            return nullptr;
        }
        const std::string type = value["component"].get<std::string>();
        // The parts every object has are named like components, though nobody registers them.
        if (type == "GameObject") {
            return object;
        }
        if (type == "Transform") {
            return object->GetTransform();
        }
        if (type == "RectTransform") {
            return object->GetRectTransform();
        }
        return GetComponent(*object, type);
    }
    return pick(*object);
}

// Writes to consecutive floats from out onwards. A colour passes count 4 and optionalTail 1, so
// three or four numbers fit, and with three the last float keeps the caller's value. On a
// non-number the elements before it have already been written.
bool ComponentRegistry::ReadFloats(const nlohmann::json& value, float* out, int count, int optionalTail) {
    if (!value.is_array() || static_cast<int>(value.size()) > count ||
        static_cast<int>(value.size()) < count - optionalTail) {
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

} // namespace rb::engine
