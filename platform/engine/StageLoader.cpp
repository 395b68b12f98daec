/*
 * Turns JSON stage documents into trees of game objects. ReadAsset and Parse yield a checked
 * document, and Build runs a one-shot Builder over it between World's BeginBuild and EndBuild. The
 * Builder works in two passes: the first creates objects, poses and components and queues the
 * authored fields, the second sets those fields once paths can be resolved against the finished
 * roots. The queue points into the document, so the document has to outlive the run. LoadTemplate
 * and TemplateFromText go the same way and keep just the first root.
 */
#include "engine/StageLoader.h"

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace rb::engine {

namespace {

using nlohmann::json;

// Log lines quote a bad value, but never a whole subtree of the file.
std::string Quote(const json& value) {
    std::string text = value.dump();
    // A dump of 81 bytes or more becomes its first 77 plus three dots, so the quoted text is at
    // most 80 long.
    if (text.size() > 80) {
        text = text.substr(0, 77) + "...";
    }
    return text;
}

// Holds the state of one build: the roots so far and the fields still to be set. Errors are logged
// with the path of the object concerned and skip only the part they affect, so the walk carries
// on.
class Builder {
public:
    explicit Builder(std::string source) : m_Source(std::move(source)) {}

    std::vector<GameObject*> Run(const json& document) {
        // The const operator[] needs the key to exist; StageLoader::Build has checked that before
        // Run is called.
        const json& objects = document["objects"];
        for (const json& object : objects) {
            // A root has an empty parent path, so its own path is just its name. Null comes back
            // for an entry that is not a JSON object and is not stored.
            if (GameObject* built = BuildObject(object, nullptr, "")) {
                m_Roots.push_back(built);
            }
        }
        // Fields only once every object exists: references may point forward in the file.
        const ObjectResolver resolver = [this](const std::string& path) { return Resolve(path); };
        for (const PendingFields& pending : m_Pending) {
            SetFields(pending, resolver);
        }
        return m_Roots;
    }

private:
    // One component's authored fields, held back until the second pass. Fields points into the
    // JSON document instead of copying it, so it is valid only while that document lives
    // unchanged.
    struct PendingFields {
        Component* Target;
        std::string Type;
        std::string Path;
        const json* Fields;
    };

    void Error(const std::string& path, const std::string& what) const {
        Log::Error("Stage: " + m_Source + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    // Returns true only when the key exists and converts to T, so a caller can leave the present
    // setting alone otherwise. A missing key is silent; a value that does not convert is logged.
    template <class T>
    bool Read(const json& owner, const char* key, T& out, const std::string& path) const {
        if (!owner.contains(key)) {
            return false;
        }
        // The resolver is empty because these are plain values (names, flags, vectors) read while
        // the tree is still growing.
        if (!ComponentRegistry::ReadValue(out, owner[key], ObjectResolver{})) {
            Error(path, std::string("bad ") + key + " " + Quote(owner[key]));
            return false;
        }
        return true;
    }

    // Creates the object, its pose, its components and then its children by recursion, depth first
    // in file order. A node that is not a JSON object yields null; a bad part inside a proper node
    // is logged and the object is still returned.
    GameObject* BuildObject(const json& node, Transform* parent, const std::string& parentPath) {
        if (!node.is_object()) {
            Error(parentPath, "an object entry that is not an object: " + Quote(node));
            return nullptr;
        }
        std::string name = "GameObject";
        Read(node, "name", name, parentPath);
        // Names joined by slashes, so a child of Top becomes Top/Child: the same form that Resolve
        // takes apart.
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

        GameObject* object = GameObject::Create(name, parent);
        std::string tag;
        if (Read(node, "tag", tag, path)) {
            object->SetTag(tag);
        }
        bool active = true;
        if (Read(node, "active", active, path)) {
            object->SetActive(active);
        }
        ApplyTransform(node, *object, path);
        ApplyRect(node, *object, path);
        AddComponents(node, *object, path);

        if (node.contains("children")) {
            if (!node["children"].is_array()) {
                Error(path, "children is not a list");
            } else {
                for (const json& child : node["children"]) {
                    BuildObject(child, object->GetTransform(), path);
                }
            }
        }
        return object;
    }

    // The three parts are optional and independent; one that is absent or malformed leaves the
    // transform's current value.
    void ApplyTransform(const json& node, GameObject& object, const std::string& path) const {
        if (!node.contains("transform")) {
            return;
        }
        const json& pose = node["transform"];
        if (!pose.is_object()) {
            Error(path, "transform is not an object");
            return;
        }
        Transform* transform = object.GetTransform();
        // One scratch value serves all three reads, since a setter runs only after its own read
        // succeeded.
        glm::vec3 value(0.0f);
        if (Read(pose, "position", value, path)) {
            transform->SetLocalPosition(value);
        }
        if (Read(pose, "rotation", value, path)) {
            transform->SetLocalEulerAngles(value);
        }
        if (Read(pose, "scale", value, path)) {
            transform->SetLocalScale(value);
        }
    }

    // The key alone decides that this is a UI object: the conversion comes before the type check,
    // so even a malformed rect leaves the object with a RectTransform.
    void ApplyRect(const json& node, GameObject& object, const std::string& path) const {
        if (!node.contains("rect")) {
            return;
        }
        const json& rect = node["rect"];
        RectTransform* target = object.MakeRectTransform();
        if (!rect.is_object()) {
            Error(path, "rect is not an object");
            return;
        }
        const std::pair<const char*, void (RectTransform::*)(const glm::vec2&)> setters[] = {
            {"anchorMin", &RectTransform::SetAnchorMin}, {"anchorMax", &RectTransform::SetAnchorMax},
            {"pivot", &RectTransform::SetPivot},         {"anchoredPosition", &RectTransform::SetAnchoredPosition},
            {"sizeDelta", &RectTransform::SetSizeDelta},
        };
        // Runs in table order, anchors and pivot before position and size; a key that is absent or
        // bad skips only its own setter.
        for (const auto& [key, setter] : setters) {
            glm::vec2 value(0.0f);
            if (Read(rect, key, value, path)) {
                (target->*setter)(value);
            }
        }
    }

    // Adds components in list order. An entry that fails is logged and passed over, and the later
    // ones are still tried.
    void AddComponents(const json& node, GameObject& object, const std::string& path) {
        if (!node.contains("components")) {
            return;
        }
        if (!node["components"].is_array()) {
            Error(path, "components is not a list");
            return;
        }
        for (const json& entry : node["components"]) {
            // The order of the tests matters: the type may be looked at only once the entry is
            // known to be an object that holds it.
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Error(path, "a component without a type: " + Quote(entry));
                continue;
            }
            const std::string type = entry["type"].get<std::string>();
            const ComponentRegistry::TypeInfo* info = ComponentRegistry::Find(type);
            if (info == nullptr) {
                Error(path, "unknown component type " + type);
                continue;
            }
            Component* component = info->Add(object);
            if (component == nullptr) {
                Error(path, "cannot add " + type);
                continue;
            }
            if (entry.contains("fields")) {
                if (entry["fields"].is_object()) {
                    // Keeping the address of the JSON node works because Run takes the document as
                    // const and empties its use of the queue before returning.
                    m_Pending.push_back({component, type, path, &entry["fields"]});
                } else {
                    Error(path, type + " fields is not an object");
                }
            }
        }
    }

    void SetFields(const PendingFields& pending, const ObjectResolver& resolver) const {
        for (const auto& [field, value] : pending.Fields->items()) {
            switch (ComponentRegistry::SetField(*pending.Target, pending.Type, field, value, resolver)) {
            case ComponentRegistry::SetResult::Ok:
                break;
            case ComponentRegistry::SetResult::UnknownField:
                Error(pending.Path, pending.Type + " has no field " + field);
                break;
            case ComponentRegistry::SetResult::BadValue:
                Error(pending.Path, "bad value for " + pending.Type + "." + field + ": " + Quote(value));
                break;
            }
        }
    }

    // Matches the first name against the roots and hands the rest to Transform::Find: for Top/A/B
    // the top is Top and Find gets A/B. Roots may share a name, so one that lacks the rest of the
    // path is passed over and the next is tried; the first full match in file order wins.
    GameObject* Resolve(const std::string& path) const {
        const auto slash = path.find('/');
        // Without a slash the position is npos, and substr then takes the whole string.
        const std::string top = path.substr(0, slash);
        for (GameObject* root : m_Roots) {
            if (root->Name() != top) {
                continue;
            }
            if (slash == std::string::npos) {
                return root;
            }
            if (Transform* found = root->GetTransform()->Find(std::string_view(path).substr(slash + 1))) {
                return found->GetGameObject();
            }
        }
        return nullptr;
    }

    std::string m_Source;
    // In file order. Resolve searches only these, so a reference cannot reach an object outside
    // the document.
    std::vector<GameObject*> m_Roots;
    std::vector<PendingFields> m_Pending;
};

} // namespace

std::optional<nlohmann::json> StageLoader::Parse(const std::string& text, const std::string& source) {
    // The last argument turns exceptions off: malformed text gives a discarded value to test for
    // instead of a throw.
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        Log::Error("Stage: " + source + ": not a JSON document");
        return std::nullopt;
    }
    // Promises callers that the list is there; its entries are checked later, one at a time, by
    // the Builder.
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        Log::Error("Stage: " + source + ": no \"objects\" list");
        return std::nullopt;
    }
    return document;
}

std::optional<nlohmann::json> StageLoader::ReadAsset(const std::string& assetName) {
    const std::string path = Application::AssetPath(assetName);
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Stage: " + assetName + ": cannot read");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), assetName);
}

std::vector<GameObject*> StageLoader::Build(const nlohmann::json& document, const std::string& source) {
    // Checked again because a caller may pass a document that did not come from Parse, and Run
    // relies on it.
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
        Log::Error("Stage: " + source + ": no \"objects\" list");
        return {};
    }
    auto& world = World::Get();
    world.BeginBuild();
    std::vector<GameObject*> roots = Builder(source).Run(document);
    world.EndBuild();
    return roots;
}

namespace {

// Reduces a build to one object. The surplus roots are destroyed here because the caller receives
// only the first pointer and could not release them; with three roots, numbers 1 and 2 go.
GameObject* KeepFirst(std::vector<GameObject*> roots, const std::string& source) {
    if (roots.empty()) {
        Log::Error("Stage: " + source + ": a template without an object");
        return nullptr;
    }
    if (roots.size() > 1) {
        Log::Warning("Stage: " + source + ": a template holds " + std::to_string(roots.size()) +
                     " objects; only the first is used");
        for (std::size_t i = 1; i < roots.size(); ++i) {
            Object::Destroy(roots[i]);
        }
    }
    return roots.front();
}

} // namespace

GameObject* StageLoader::LoadTemplate(const std::string& assetName) {
    auto document = ReadAsset(assetName);
    return document ? KeepFirst(Build(*document, assetName), assetName) : nullptr;
}

GameObject* StageLoader::TemplateFromText(const std::string& text, const std::string& source) {
    auto document = Parse(text, source);
    return document ? KeepFirst(Build(*document, source), source) : nullptr;
}

} // namespace rb::engine
