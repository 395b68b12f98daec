/*
 * Hands the login's types to registries and hooks that live elsewhere: the panel and its fields by
 * name, the login and game procedures by name, the procedure type the base class takes as its
 * login, and a callback for clearing the player data.
 */
#include "login/LoginComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/procedure/ProcedureComponent.h"
#include "login/PlayerData.h"
#include "login/ProcedureLogin.h"
#include "login/UISetNamePanel.h"
#include "shell/GameEntry.h"
#include "shell/ProcedureConfig.h"
#include "world/ProcedureGame.h"

namespace rb {

void RegisterLoginComponents() {
    engine::ComponentRegistry::Register<UISetNamePanel>("UISetNamePanel")
        .Field("nameField", &UISetNamePanel::nameField)
        .Field("errorLab", &UISetNamePanel::errorLab)
        .Field("rootPanel", &UISetNamePanel::rootPanel)
        .Field("eventObj", &UISetNamePanel::eventObj)
        .Field("confirmBtn", &UISetNamePanel::confirmBtn);
    framework::ProcedureComponent::RegisterType<ProcedureLogin>("ProcedureLogin");
    framework::ProcedureComponent::RegisterType<ProcedureGame>("ProcedureGame");
    ProcedureBase::SetLoginProcedure<ProcedureLogin>();
    // Registering drops nothing; the instance is cleared only when this callback is called.
    GameEntry::DropPlayerData = [] { PlayerData::SetInstance(nullptr); };
}

} // namespace rb
