/*
 * On creation, loads the named template, clones it under its own object and destroys the loaded
 * original, leaving the copy as the one Instance returns.
 */
#include "ui/TemplateInstance.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"

namespace rb {

void TemplateInstance::Awake() {
    if (asset.empty()) {
        engine::Log::Error("TemplateInstance: no template named on " + Name());
        return;
    }
    engine::GameObject* original = engine::StageLoader::LoadTemplate(asset);
    if (original == nullptr) {
        return;
    }
    m_Instance = engine::Object::Instantiate(original, GetTransform());
    engine::Object::Destroy(original);
}

} // namespace rb
