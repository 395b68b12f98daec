/*
 * Lets a nameless player enter a name and send it to the server. ProcedureLogin finds the panel
 * through the static instance and shows it; the confirm button sends the text, and the reply comes
 * back as a call to Hide or ShowErrorTip. Scene references left null are skipped.
 */
#include "login/UISetNamePanel.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "net/ClientAPI.h"
#include "ui/UGuiForm.h"

namespace rb {

void UISetNamePanel::Awake() {
    instance = this;
    if (confirmBtn != nullptr) {
        confirmBtn->OnClick().AddListener([this] { OnClickSetName(); });
    }
}

void UISetNamePanel::OnDestroy() {
    // A newer panel may have registered itself already, and its registration must survive this
    // one's destruction.
    if (instance == this) {
        instance = nullptr;
    }
}

void UISetNamePanel::Show() {
    PrepareTexts();
    if (errorLab != nullptr) {
        errorLab->SetText("");
    }
    if (rootPanel != nullptr) {
        rootPanel->SetActive(true);
    }
}

void UISetNamePanel::Hide() {
    // Clearing the pointer keeps a second Hide from destroying the object twice.
    if (eventObj != nullptr) {
        engine::Object::Destroy(eventObj);
        eventObj = nullptr;
    }
    if (rootPanel != nullptr) {
        rootPanel->SetActive(false);
    }
}

void UISetNamePanel::ShowErrorTip(ptm::ESrvErrCode err) {
    // Unknown codes from a newer server have no name.
    engine::Log::Error(ptm::ESrvErrCode_IsValid(err) ? ptm::ESrvErrCode_Name(err) : std::to_string(err));
    if (errorLab == nullptr) {
        return;
    }
    // Every code except NameAlreadyExist shows the length hint.
    errorLab->SetText(err == ptm::NameAlreadyExist ? "该名字已经被占用，请重新输入" : "需要2~6个字符，请重新输入");
}

void UISetNamePanel::OnClickSetName() {
    if (nameField == nullptr || nameField->GetText().empty()) {
        return;
    }
    ClientAPI::Instance().RequestSetPlayerName(nameField->GetText());
}

void UISetNamePanel::PrepareTexts() {
    if (m_bTextsPrepared) {
        return;
    }
    m_bTextsPrepared = true;
    UGuiForm::PrepareTexts(*GetGameObject());
}

} // namespace rb
