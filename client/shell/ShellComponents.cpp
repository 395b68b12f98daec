#include "shell/ShellComponents.h"

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/StageLoader.h"
#include "engine/render/Camera.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "shell/GameEntry.h"
#include "shell/PreAsset.h"
#include "shell/ProcedureChangeScene.h"
#include "shell/ProcedureConfig.h"
#include "shell/ProcedureInit.h"
#include "shell/ProcedureUpdateResource.h"
#include "shell/StageWebRequestAgentHelperCustom.h"
#include "shell/XmlLocalizationHelper.h"

namespace rb {

void RegisterShellComponents() {
    engine::ComponentRegistry::Register<GameEntry>("GameEntry").Field("initCamera", &GameEntry::initCamera);
    engine::ComponentRegistry::Register<PreAsset>("PreAsset")
        .Field("PathNodeEffect", &PreAsset::PathNodeEffect)
        .Field("FlyMoneyEffect", &PreAsset::FlyMoneyEffect);
    framework::ProcedureComponent::RegisterType<ProcedureChangeScene>("ProcedureChangeScene");
    framework::ProcedureComponent::RegisterType<ProcedureInit>("ProcedureInit");
    framework::ProcedureComponent::RegisterType<ProcedureConfig>("ProcedureConfig");
    framework::ProcedureComponent::RegisterType<ProcedureUpdateResource>("ProcedureUpdateResource");
    XmlLocalizationHelper::RegisterType();
    StageWebRequestAgentHelperCustom::RegisterType();
    // Scene assets, forms and entity models reach the resource component as .stage/.mold text; the engine's
    // reader builds them with the components registered above.
    framework::ResourceComponent::SetTemplateLoader(
        [](const std::string& assetName, const std::string& text, std::string& error) {
            std::vector<engine::GameObject*> roots;
            if (std::optional<nlohmann::json> document = engine::StageLoader::Parse(text, assetName)) {
                roots = engine::StageLoader::Build(*document, assetName);
            } else {
                error = "'" + assetName + "' is not a stage document.";
            }
            return roots;
        });
}

} // namespace rb
