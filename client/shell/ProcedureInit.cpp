#include "shell/ProcedureInit.h"

#include "framework/BaseComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/setting/SettingComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/LanguageSettings.h"
#include "shell/ProcedureConfig.h"
#include "shell/SoundConfigs.h"

namespace rb {

void ProcedureInit::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    if (GameEntry::Entity != nullptr) {
        GameEntry::Entity->AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
        GameEntry::Entity->AddEntityGroup("SkillEntityGroup", 60, 60, 60, 1);
        GameEntry::Entity->AddEntityGroup("TriggerEntityGroup", 160, 160, 160, 1);
        GameEntry::Entity->AddEntityGroup("PropEntityGroup", 60, 60, 60, 1);
        GameEntry::Entity->AddEntityGroup("EffectEntityGroup", 60, 60, 60, 1);
    }
    if (GameEntry::Sound != nullptr) {
        GameEntry::Sound->AddSoundGroup(Constant::SoundGroup::UI, 10);
        GameEntry::Sound->AddSoundGroup(Constant::SoundGroup::Space, true, false, 1.0f, 30);
    }
    SoundConfigs::Init();
    SoundConfigs::ApplyStoredVolumes();
    if (GameEntry::UI != nullptr) {
        GameEntry::UI->AddUIGroup("Dialog", 9);
        GameEntry::UI->AddUIGroup("Main", 10);
    }
    InitLanguageSettings();

    const bool editorMode = GameEntry::Base != nullptr && GameEntry::Base->EditorResourceMode();
    if (editorMode) {
        OnInitResourcesComplete();
    } else if (GameEntry::Resource != nullptr &&
               GameEntry::Resource->GetResourceMode() == framework::ResourceMode::Package) {
        loadedFlags["InitResourceFlag"] = false;
        GameEntry::Resource->InitResources([this] { OnInitResourcesComplete(); });
    }
}

void ProcedureInit::OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds,
                             float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!AllLoaded(loadedFlags)) {
        return;
    }
    ChangeState<ProcedureConfig>(procedureOwner);
}

void ProcedureInit::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    UnloadSceneClear();
}

void ProcedureInit::OnInitResourcesComplete() {
    loadedFlags["InitResourceFlag"] = true;
}

void ProcedureInit::InitLanguageSettings() {
    framework::LocalizationComponent* localization = GameEntry::Localization;
    if (localization == nullptr) {
        return;
    }
    // The editor's language wins and the stored choice is left alone.
    if (GameEntry::Base != nullptr && GameEntry::Base->EditorResourceMode() &&
        !GameEntry::Base->EditorLanguage().empty()) {
        return;
    }
    std::optional<std::string> stored;
    if (GameEntry::Setting != nullptr) {
        // Text that ParseLanguage does not know counts as no stored choice, the same as an empty
        // setting.
        const std::string text = GameEntry::Setting->GetString(Constant::Setting::Language, "");
        if (!text.empty() && framework::ParseLanguage(text)) {
            stored = text;
        }
    }
    const LanguageSettings::Choice choice =
        LanguageSettings::Choose(framework::LanguageName(localization->GetLanguage()), stored);
    // Written back only when Choose asks for it; otherwise the setting keeps its text, though the
    // chosen language still applies to this run.
    if (choice.bStoreEnglish && GameEntry::Setting != nullptr) {
        GameEntry::Setting->SetString(Constant::Setting::Language, choice.Language);
        GameEntry::Setting->Save();
    }
    // The parsed result is dereferenced without a test, so Choose has to answer a name
    // ParseLanguage knows.
    localization->SetLanguage(*framework::ParseLanguage(choice.Language));
}

} // namespace rb
