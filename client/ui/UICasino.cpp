#include "ui/UICasino.h"

#include <algorithm>
#include <string>

#include "board/UIFloatButton.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "ui/ClickBindings.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"

namespace rb {

namespace {

void PlayUI(const std::string& sound) {
    SoundComponentExt::PlayUI(GameEntry::Sound, sound);
}

void SetInteractable(engine::Button* button, bool value) {
    if (button != nullptr) {
        button->SetInteractable(value);
    }
}

void SetActive(engine::Component* component, bool value) {
    if (component != nullptr) {
        component->GetGameObject()->SetActive(value);
    }
}

// A stake label as a whole number; the panel writes only whole numbers there, so anything else reads as 0.
int ReadStake(const engine::Text* stake) {
    if (stake == nullptr) {
        return 0;
    }
    const std::optional<double> value = UIGame::ReadLabelNumber(stake->GetText());
    return value.has_value() ? static_cast<int>(*value) : 0;
}

} // namespace

void UICasino::Awake() {
    BindClicks(this, {{btn1, &UICasino::OnClickBtn1},
                      {btn2, &UICasino::OnClickBtn2},
                      {startBtn, &UICasino::OnClickStart},
                      {closeBtn, &UICasino::Hide}});
    if (MessageBox* service = MessageBox::Instance()) {
        service->casino = this;
    }
}

void UICasino::OnDestroy() {
    MessageBox* service = MessageBox::Instance();
    // A panel that registered later keeps its place when this one is destroyed.
    if (service != nullptr && service->casino == this) {
        service->casino = nullptr;
    }
}

void UICasino::Show() {
    for (engine::Text* stake : {count1, count2}) {
        if (stake != nullptr) {
            stake->SetText("0");
        }
    }
    SetInteractable(btn1, true);
    SetInteractable(btn2, true);
    SetInteractable(startBtn, false);
    if (ani != nullptr) {
        ani->SetEnabled(false);
    }
    if (root != nullptr) {
        root->SetActive(true);
    }
    canStart = true;
    SetActive(diceImg, false);
    SetActive(resultLab, false);
    if (UIFloatButton* button = UIFloatButton::Instance()) {
        button->Hide();
    }
}

void UICasino::Hide() {
    if (root != nullptr) {
        root->SetActive(false);
    }
}

void UICasino::OnClickBtn1() {
    Raise(count1, count2);
}

void UICasino::OnClickBtn2() {
    Raise(count2, count1);
}

void UICasino::Raise(engine::Text* stake, engine::Text* other) {
    if (!canStart || stake == nullptr) {
        return;
    }
    // Clearing the other side first leaves one side at most with a stake, which DelayDiceRequset
    // relies on to tell the sides apart. It happens even if the raise is then refused for lack of
    // money.
    if (other != nullptr) {
        other->SetText("0");
    }
    const int next = ReadStake(stake) + StakeStep;
    const PlayerData* data = PlayerData::Instance();
    if (data == nullptr || !data->HasEnoughMoney(static_cast<float>(next))) {
        return;
    }
    stake->SetText(std::to_string(next));
    SetInteractable(startBtn, true);
    PlayUI(Constant::AudioClip::Chip);
}

void UICasino::OnClickStart() {
    // With canStart false, Raise can't alter the labels that DelayDiceRequset reads when the timer
    // ends.
    canStart = false;
    SetInteractable(btn1, false);
    SetInteractable(btn2, false);
    SetInteractable(startBtn, false);
    if (ani != nullptr) {
        ani->SetEnabled(true);
    }
    Invoke(BetTimer, BetDelay, [this] { DelayDiceRequset(); });
    PlayUI(Constant::AudioClip::Dice);
}

void UICasino::DelayDiceRequset() {
    const int big = ReadStake(count1);
    const int small = ReadStake(count2);
    // One label is 0, so the larger one gives both side and amount: "2000" and "0" bet 2000 on
    // big, "0" and "3000" bet 3000 on small.
    ClientAPI::Instance().RequestBet(big > small, static_cast<float>(std::max(big, small)));
}

void UICasino::OnBetResp(const ptm::BetResp& data) {
    if (ani != nullptr) {
        ani->SetEnabled(false);
    }
    if (diceImg != nullptr) {
        UIGame* hud = UIGame::Instance();
        std::shared_ptr<const engine::Sprite> face = hud != nullptr ? hud->GetNumSprite(data.dicenum() - 1) : nullptr;
        diceImg->SetSprite(face);
        // A face the die does not have stays blank rather than showing a plain square.
        diceImg->GetGameObject()->SetActive(face != nullptr);
    }
    PlayUI(data.iswin() ? Constant::AudioClip::Reward : Constant::AudioClip::Fail);
    if (resultLab != nullptr) {
        resultLab->SetText(GameEntry::GetString(data.iswin() ? "UICasino.Win" : "UICasino.Lose"));
        resultLab->SetColor(data.iswin() ? engine::Color{1.0f, 0.85f, 0.2f, 1.0f}
                                         : engine::Color{0.8f, 0.8f, 0.85f, 1.0f});
        SetActive(resultLab, true);
    }
    SetInteractable(data.dicenum() >= 4 ? btn1 : btn2, true);
}

} // namespace rb
