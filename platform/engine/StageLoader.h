#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace rb::engine {

class GameObject;

// Builds object trees from .stage (scene) and .mold (template) documents: {"objects":[...]}, each object with
// name, tag, active flag, transform, optional rect, components (registered type name plus authored fields)
// and children. A field naming an object or component holds {"ref":"Top/Child"} (a path of names from the
// document's top level) and optionally "component":"Type". Whatever is wrong (an unknown type or field, a
// bad value, a reference to nothing) is logged and left out; the rest still builds.
class StageLoader {
public:
    // The parsed document of a full asset name; nothing (logged) when the file is missing or not a document.
    static std::optional<nlohmann::json> ReadAsset(const std::string& assetName);
    static std::optional<nlohmann::json> Parse(const std::string& text, const std::string& source);

    // Every top-level object of the document as a tree that is not live yet (no callbacks): all components
    // added and all fields set, so that Awake sees them once the trees are made live. `source` names the
    // document in log lines.
    static std::vector<GameObject*> Build(const nlohmann::json& document, const std::string& source);

    // A template: the first object of a .mold asset, kept outside every scene and never called back.
    // Object::Instantiate clones it into the active scene; Object::Destroy releases it. Null (logged) when the
    // asset cannot be read or holds no object.
    static GameObject* LoadTemplate(const std::string& assetName);
    static GameObject* TemplateFromText(const std::string& text, const std::string& source);
};

} // namespace rb::engine
