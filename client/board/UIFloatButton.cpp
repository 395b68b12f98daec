#include "board/UIFloatButton.h"

#include <algorithm>
#include <cmath>

#include "board/GridMapNode.h"
#include "board/PlayerEntity.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"

namespace rb {

namespace {

// The top of the local pawn's name above its feet, in world units: the figure and its plate.
constexpr float PawnNameTop = 2.7f;
// Advertisement rewards a player may still collect today: at most this many used.
constexpr std::uint32_t MaxAdRewardTimesForAd = 5;

void PlayClick() {
    SoundComponentExt::PlayUI(GameEntry::Sound, "click");
}

// Logs a missing message box here, so callers only have to test for null and give up quietly.
MessageBox* Boxes() {
    MessageBox* boxes = MessageBox::Instance();
    if (boxes == nullptr) {
        engine::Log::Error("UIFloatButton: no message box in the scene");
    }
    return boxes;
}

} // namespace

void UIFloatButton::Awake() {
    instance = this;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("GameCamera")) {
        gameCamera = camera->GetComponent<engine::Camera>();
    }
    if (gameCamera == nullptr) {
        engine::Log::Error("UIFloatButton: no camera tagged GameCamera");
    }
    if (floatBtn == nullptr) {
        engine::Log::Error("UIFloatButton: no button set");
        return;
    }
    btnText = floatBtn->GetGameObject()->GetComponentInChildren<engine::Text>(true);
    Hide();
}

void UIFloatButton::OnDestroy() {
    // Clears the pointer only when it still names this object, so a newer button that has already
    // registered itself in Awake stays reachable.
    if (instance == this) {
        instance = nullptr;
    }
}

void UIFloatButton::FixedUpdate() {
    engine::GameObject* target = targetObj.Get();
    if (target == nullptr || gameCamera == nullptr || floatBtn == nullptr) {
        return;
    }
    glm::vec3 screen = gameCamera->WorldToScreenPoint(target->GetTransform()->Position() + offset);
    screen.z = 0;
    const PlayerData* player = PlayerData::Instance();
    const auto* rect = dynamic_cast<const engine::RectTransform*>(floatBtn->GetTransform());
    if (player != nullptr && player->Entity != nullptr && rect != nullptr) {
        const glm::vec3 foot = player->Entity->GetTransform()->Position();
        const glm::vec3 feet = gameCamera->WorldToScreenPoint(foot);
        const glm::vec3 top = gameCamera->WorldToScreenPoint(foot + glm::vec3(0.0f, PawnNameTop, 0.0f));
        const glm::vec2 half = rect->GetRect().Size() * glm::vec2(rect->LossyScale()) * 0.5f;
        const glm::vec2 at = ClearOfPawn(screen, half, feet, top);
        screen.x = at.x;
        screen.y = at.y;
    }
    floatBtn->GetTransform()->SetPosition(screen);
}

glm::vec2 UIFloatButton::ClearOfPawn(const glm::vec2& wanted, const glm::vec2& halfSize, const glm::vec2& feet,
                                     const glm::vec2& nameTop) {
    // Half a name's width each side of the pawn: the part of the screen the player reads the pawn by.
    constexpr float PawnHalfWidth = 70.0f;
    const float low = std::min(feet.y, nameTop.y) - halfSize.y;
    const float high = std::max(feet.y, nameTop.y) + halfSize.y;
    const float centreX = (feet.x + nameTop.x) * 0.5f;
    const float reach = halfSize.x + PawnHalfWidth;
    if (wanted.y < low || wanted.y > high || std::abs(wanted.x - centreX) >= reach) {
        return wanted;
    }
    const float side = wanted.x >= centreX ? 1.0f : -1.0f;
    return {centreX + side * reach, wanted.y};
}

void UIFloatButton::Show(const GridMapNode& node, const ptm::IntoNodeResp& data) {
    // Only the node's address is kept, while the answer is copied. The node must therefore stay in
    // place as long as the button refers to it.
    mapNode = &node;
    nodeInfo = data;
    targetObj = node.Object;
    if (floatBtn == nullptr) {
        return;
    }
    floatBtn->OnClick().RemoveAllListeners();
    floatBtn->GetGameObject()->SetActive(true);
    SetButton(data);
}

void UIFloatButton::SetButton(const ptm::IntoNodeResp& data) {
    SetCaption(GetButtonName(data));
    // Listeners add up, so the previous node's action has to go first or one press would run both.
    // Answers that match neither branch, such as rent to pay, end up with a caption and no action.
    floatBtn->OnClick().RemoveAllListeners();
    if (data.nodetype() == ptm::Build && data.event() == ptm::ForSaleBuild) {
        floatBtn->OnClick().AddListener([this] {
            PlayClick();
            OnClickBtn();
        });
    } else if (data.nodetype() == ptm::Casino) {
        floatBtn->OnClick().AddListener([] {
            PlayClick();
            if (MessageBox* boxes = Boxes()) {
                boxes->ShowCasino();
            }
        });
    }
    curBtn = floatBtn->GetGameObject();
    curBtn->SetActive(true);
}

void UIFloatButton::Hide() {
    if (floatBtn != nullptr) {
        floatBtn->GetGameObject()->SetActive(false);
    }
}

void UIFloatButton::UpdateMineHouseBtn(const ptm::BuyHouseResp& data) {
    SetCaption(data.ownername() + "\n" + TextFormat::Fixed(data.rent(), 2));
    if (floatBtn != nullptr) {
        floatBtn->OnClick().RemoveAllListeners();
    }
}

void UIFloatButton::OnClickBtn() {
    if (mapNode == nullptr || !nodeInfo) {
        return;
    }
    PlayerData* player = PlayerData::Instance();
    MessageBox* boxes = Boxes();
    if (player == nullptr || boxes == nullptr) {
        return;
    }
    const float price = nodeInfo->buyprice();
    if (player->HasEnoughMoney(price)) {
        // The id is copied into the confirmation, so it buys the house the box was opened for even
        // if Show replaces nodeInfo in the meantime.
        const int nodeID = nodeInfo->nodeid();
        boxes->ShowOkBox(GetMsgContent(), [nodeID] {
            ClientAPI::Instance().RequestBuyHouse(nodeID);
            return true;
        });
    } else if (player->Propertys.AdRewardTimes <= MaxAdRewardTimesForAd) {
        // The limit is inclusive: with 5 rewards used the advertisement is still offered, with 6
        // the box below only says that the money is short.
        boxes->ShowOkBox(TextFormat::Format("需要{0},\n资金不足,是否通过查看广告获得？", price), [] {
            if (UIGame* hud = UIGame::Instance()) {
                hud->ShowAd();
            } else {
                engine::Log::Error("UIFloatButton: no HUD to show the advertisement");
            }
            return true;
        });
    } else {
        boxes->ShowOkBox(TextFormat::Format("需要{0},\n资金不足,无法购买", price));
    }
}

std::string UIFloatButton::GetButtonName(const ptm::IntoNodeResp& data) {
    // The node type is tested before the event, so a casino keeps its caption whatever event the
    // answer carries.
    if (data.nodetype() == ptm::Casino) {
        return "赌  场";
    }
    if (data.event() == ptm::PayRent) {
        return data.ownername() + "\n" + TextFormat::Float(data.paymoney());
    }
    if (data.event() == ptm::ForSaleBuild) {
        return "购  买";
    }
    return "";
}

std::string UIFloatButton::GetMsgContent() const {
    if (!nodeInfo || nodeInfo->event() != ptm::ForSaleBuild) {
        return "";
    }
    return TextFormat::Format("是否花费{0}购买房产\n(产权10分钟)?", nodeInfo->buyprice());
}

void UIFloatButton::SetCaption(const std::string& text) {
    if (btnText != nullptr) {
        btnText->SetText(text);
    }
}

} // namespace rb
