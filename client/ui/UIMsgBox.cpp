#include "ui/UIMsgBox.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/localization/LocalizationComponent.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"

namespace rb {

void UIMsgBox::Awake() {
    if (closeButton == nullptr && closeBtn != nullptr) {
        closeButton = closeBtn->GetComponentInChildren<engine::Button>(true);
    }
    // Clones start without listeners, so each box wires its own buttons once.
    if (!m_bWired) {
        m_bWired = true;
        if (okBtn != nullptr) {
            okBtn->OnClick().AddListener([this] { OnClickOkBtn(); });
        }
        if (closeButton != nullptr) {
            closeButton->OnClick().AddListener([this] { OnClickClose(); });
        }
    }
    if (root != nullptr) {
        for (engine::Text* label : root->GetComponentsInChildren<engine::Text>(true)) {
            const std::string& key = label->GetText();
            if (label != content && key.find('.') != std::string::npos) {
                m_LabelKeys.emplace_back(label, key);
            }
        }
    }
    Hide();
}

void UIMsgBox::Show(Param newParam, bool bHideCloseBtn) {
    param = std::move(newParam);
    if (content != nullptr) {
        content->SetText(param.Content);
    }
    LocalizeLabels();
    m_bShown = true;
    if (root != nullptr) {
        root->SetActive(true);
    }
    m_bCloseBtnShown = !bHideCloseBtn;
    if (closeBtn != nullptr) {
        closeBtn->SetActive(m_bCloseBtnShown);
    }
    if (ShowObserver) {
        ShowObserver(*this);
    }
}

void UIMsgBox::OnClickOkBtn() {
    // Copied, so that a box shown from inside the callback does not destroy the callback while it runs; when
    // the callback accepts, that new box is hidden with this one.
    const auto callback = param.OkCallback;
    const framework::SoundComponent* sound = GameEntry::Sound;
    if (!callback || callback()) {
        Hide();
        CheckBrokenMsgBox();
    }
    PlayClick(sound);
}

void UIMsgBox::OnClickClose() {
    const auto callback = param.CloseCallback;
    const framework::SoundComponent* sound = GameEntry::Sound;
    if (callback) {
        callback();
    }
    Hide();
    PlayClick(sound);
    CheckBrokenMsgBox();
}

void UIMsgBox::SetBrokenMsgBox(const std::string& text, std::function<bool()> callback) {
    Param broken;
    broken.Content = text;
    broken.OkCallback = std::move(callback);
    brokenParam = std::move(broken);
}

void UIMsgBox::CheckBrokenMsgBox() {
    if (!brokenParam) {
        return;
    }
    Param broken = std::move(*brokenParam);
    brokenParam.reset();
    Show(std::move(broken), true);
}

bool UIMsgBox::IsShow() const {
    return root != nullptr ? root->ActiveSelf() : m_bShown;
}

bool UIMsgBox::IsCloseBtnShown() const {
    if (!IsShow()) {
        return false;
    }
    return closeBtn != nullptr ? closeBtn->ActiveSelf() : m_bCloseBtnShown;
}

void UIMsgBox::Hide() {
    m_bShown = false;
    if (root != nullptr) {
        root->SetActive(false);
    }
}

void UIMsgBox::LocalizeLabels() {
    framework::LocalizationComponent* localization = GameEntry::Localization;
    if (localization == nullptr) {
        return;
    }
    for (const auto& [label, key] : m_LabelKeys) {
        label->SetText(localization->GetString(key));
    }
}

void UIMsgBox::PlayClick(const framework::SoundComponent* soundBeforeCallback) {
    // A callback that restarted the game (the connection-lost and login-failure boxes) took the framework down
    // with its sound: there is nothing left to play the click through, and nothing is missing.
    if (soundBeforeCallback != nullptr && GameEntry::Sound == nullptr) {
        return;
    }
    SoundComponentExt::PlayUI(GameEntry::Sound, Constant::AudioClip::Click);
}

} // namespace rb
