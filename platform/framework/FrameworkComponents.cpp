/*
 * Binds framework component classes to the type names used in authored data, and chains on the
 * fields which that data may set. A plain field is bound through a pointer to the member, so
 * renaming the C++ member only needs a change here, while renaming a key string breaks the data
 * already written with it. The resource mode goes through a setter instead, because its text has
 * to be turned into an enum value.
 */
#include "framework/FrameworkComponents.h"

#include "engine/ComponentRegistry.h"
#include "framework/BaseComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/objectpool/ObjectPoolComponent.h"
#include "framework/procedure/ProcedureComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "framework/ui/UIGroupHelperBase.h"
#include "framework/webrequest/WebRequestComponent.h"

namespace rb::framework {

void RegisterFrameworkComponents() {
    using engine::ComponentRegistry;
    // The chained calls act on the registration that starts the statement, so a field belongs to
    // the type named there.
    ComponentRegistry::Register<BaseComponent>("BaseComponent")
        .Field("EditorResourceMode", &BaseComponent::m_EditorResourceMode)
        .Field("EditorLanguage", &BaseComponent::m_EditorLanguage);
    ComponentRegistry::Register<EntityComponent>("EntityComponent");
    ComponentRegistry::Register<EventComponent>("EventComponent");
    ComponentRegistry::Register<LocalizationComponent>("LocalizationComponent")
        .Field("LocalizationHelperTypeName", &LocalizationComponent::m_LocalizationHelperTypeName);
    ComponentRegistry::Register<NetworkComponent>("NetworkComponent");
    ComponentRegistry::Register<ObjectPoolComponent>("ObjectPoolComponent");
    ComponentRegistry::Register<ProcedureComponent>("ProcedureComponent")
        .Field("AvailableProcedureTypeNames", &ProcedureComponent::m_AvailableProcedureTypeNames)
        .Field("EntranceProcedureTypeName", &ProcedureComponent::m_EntranceProcedureTypeName);
    // The mode is text in the data and an enum in C++: "Package" stores ResourceMode::Package. The
    // comparison is exact, so "package" in lower case is refused.
    ComponentRegistry::Register<ResourceComponent>("ResourceComponent")
        .Setter("ResourceMode",
                [](ResourceComponent& c, const nlohmann::json& v) {
                    // Tested first because get<std::string>() throws on a JSON value that is not a
                    // string; a number such as 1 is refused, not converted.
                    if (!v.is_string()) {
                        return false;
                    }
                    const std::string mode = v.get<std::string>();
                    if (mode == "Editor") {
                        c.m_ResourceMode = ResourceMode::Editor;
                    } else if (mode == "Package") {
                        c.m_ResourceMode = ResourceMode::Package;
                    } else if (mode == "Updatable") {
                        c.m_ResourceMode = ResourceMode::Updatable;
                    } else {
                        // An unknown name returns before any assignment, so the component keeps
                        // the mode it had.
                        return false;
                    }
                    return true;
                })
        .Field("UpdateSourcePath", &ResourceComponent::m_UpdateSourcePath);
    ComponentRegistry::Register<SceneComponent>("SceneComponent");
    ComponentRegistry::Register<SettingComponent>("SettingComponent").Field("FileName", &SettingComponent::m_FileName);
    ComponentRegistry::Register<SoundComponent>("SoundComponent");
    ComponentRegistry::Register<UIComponent>("UIComponent")
        .Field("UIGroupHelperTypeName", &UIComponent::m_UIGroupHelperTypeName);
    ComponentRegistry::Register<UIGroupHelperBase>("UIGroupHelperBase");
    ComponentRegistry::Register<WebRequestComponent>("WebRequestComponent")
        .Field("WebRequestAgentHelperTypeName", &WebRequestComponent::m_WebRequestAgentHelperTypeName)
        .Field("WebRequestAgentHelperCount", &WebRequestComponent::m_WebRequestAgentHelperCount)
        .Field("ConnectTimeout", &WebRequestComponent::m_ConnectTimeout)
        .Field("Timeout", &WebRequestComponent::m_Timeout)
        .Field("MaxResponseBodyLength", &WebRequestComponent::m_MaxResponseBodyLength);
}

} // namespace rb::framework
