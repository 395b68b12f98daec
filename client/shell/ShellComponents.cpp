/*
 * Ties the names used in scene and configuration data to the C++ types behind them, in one pass
 * with no state kept here.
 */
#include "shell/ShellComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "framework/procedure/ProcedureComponent.h"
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
    // The string is given by hand and not derived from the type, so it has to match the name in
    // the configuration exactly, even after a class is renamed.
    framework::ProcedureComponent::RegisterType<ProcedureChangeScene>("ProcedureChangeScene");
    framework::ProcedureComponent::RegisterType<ProcedureInit>("ProcedureInit");
    framework::ProcedureComponent::RegisterType<ProcedureConfig>("ProcedureConfig");
    framework::ProcedureComponent::RegisterType<ProcedureUpdateResource>("ProcedureUpdateResource");
    XmlLocalizationHelper::RegisterType();
    StageWebRequestAgentHelperCustom::RegisterType();
}

} // namespace rb
