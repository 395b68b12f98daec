/*
 * Routes messages to the box, the alert strip or the casino panel. Awake publishes the instance
 * and looks up the box and the strip, so these have targets only after it has run; a missing
 * target is logged and the message dropped. The flag passed to UIMsgBox::Show picks the kind of
 * box: false with a close button, true without.
 */
#include "ui/MessageBox.h"

#include "common.pb.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/UICasino.h"
#include "ui/UIRedAlert.h"

namespace rb {

void MessageBox::Awake() {
    instance = this;
    msgBox = GetComponentInChildren<UIMsgBox>(true);
    redAlert = GetComponentInChildren<UIRedAlert>(true);
}

void MessageBox::OnDestroy() {
    // A newer service may have taken the slot in its own Awake already; only the current holder
    // clears it.
    if (instance == this) {
        instance = nullptr;
    }
}

void MessageBox::Show(UIMsgBox::Param param) {
    if (msgBox == nullptr) {
        engine::Log::Error("MessageBox: no message box below " + Name());
        return;
    }
    msgBox->Show(std::move(param), false);
}

void MessageBox::ShowOkBox(const std::string& content, std::function<bool()> okCallback,
                           std::function<void()> closeCallback) {
    UIMsgBox::Param param;
    param.OkCallback = std::move(okCallback);
    param.Content = content;
    param.CloseCallback = std::move(closeCallback);
    Show(std::move(param));
}

// Does its own null check instead of going through Show, which would ask for a box with a close
// button.
void MessageBox::ShowOkBoxNoClose(const std::string& content, std::function<bool()> okCallback) {
    if (msgBox == nullptr) {
        engine::Log::Error("MessageBox: no message box below " + Name());
        return;
    }
    UIMsgBox::Param param;
    param.OkCallback = std::move(okCallback);
    param.Content = content;
    msgBox->Show(std::move(param), true);
}

void MessageBox::ShowAlert(const std::string& alert) {
    if (redAlert == nullptr) {
        engine::Log::Error("MessageBox: no red alert strip below " + Name());
        return;
    }
    redAlert->Show(alert);
}

std::string MessageBox::ErrorInfoText(int errCode) {
    std::string name;
    // The generated protobuf check comes first, so a number outside the enum, say 9999 if
    // undeclared, becomes "error code:9999".
    if (ptm::ESrvErrCode_IsValid(errCode)) {
        name = ptm::ESrvErrCode_Name(static_cast<ptm::ESrvErrCode>(errCode));
    }
    return "error code:" + (name.empty() ? std::to_string(errCode) : name);
}

void MessageBox::ShowErrorInfo(int errCode) {
    ShowAlert(ErrorInfoText(errCode));
}

// casino stays null until the HUD's form has been made, so an earlier call only logs.
void MessageBox::ShowCasino() {
    if (casino == nullptr) {
        engine::Log::Error("MessageBox: no casino panel");
        return;
    }
    casino->Show();
}

void MessageBox::ShowBroken(const std::string& content, std::function<bool()> okCallback) {
    if (msgBox == nullptr) {
        engine::Log::Error("MessageBox: no message box below " + Name());
        return;
    }
    if (msgBox->IsShow()) {
        msgBox->SetBrokenMsgBox(content, std::move(okCallback));
    } else {
        ShowOkBoxNoClose(content, std::move(okCallback));
    }
}

} // namespace rb
