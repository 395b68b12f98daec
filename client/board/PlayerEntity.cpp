#include "board/PlayerEntity.h"

#include "board/GridMap.h"
#include "board/HouseOwners.h"
#include "board/UIFloatButton.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioListener.h"
#include "framework/event/EventComponent.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "shell/GameEntry.h"
#include "shell/PreAsset.h"
#include "shell/SoundComponentExt.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "ui/UIStopCountdown.h"
#include "world/CameraFollower.h"

#include <glm/gtc/quaternion.hpp>

#include <chrono>

namespace rb {

namespace {

constexpr const char* RewardSound = "reward.mp3";

void PlayUISound(const std::string& name) {
    SoundComponentExt::PlayUI(GameEntry::Sound, name);
}

// Logs when the scene has no message box, so callers only need to test for null and skip their
// box.
MessageBox* Boxes() {
    MessageBox* boxes = MessageBox::Instance();
    if (boxes == nullptr) {
        engine::Log::Error("PlayerEntity: no message box in the scene");
    }
    return boxes;
}

void ShowOkBox(const std::string& text, std::function<bool()> ok = nullptr) {
    if (MessageBox* boxes = Boxes()) {
        boxes->ShowOkBox(text, std::move(ok));
    }
}

} // namespace

void PlayerEntity::OnShow(const std::any& userData) {
    PawnEntity::OnShow(userData);
    bLive = true;
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("GameCamera")) {
        if (auto* follower = camera->GetComponent<CameraFollower>()) {
            follower->SetPlayerTransform(GetGameObject());
        }
    }
    if (GameEntry::Event != nullptr) {
        GameEntry::Event->Fire(this, std::make_shared<EventArgs>(Constant::EventDef::PlayerEntityShow, this));
    }
    listener = GetGameObject()->AddComponent<engine::AudioListener>();

    eventHelper = std::make_unique<EventHelper>();
    eventHelper->On(ptm::Cmd_IntoNodeResp, this, &PlayerEntity::OnIntoNodeResp);
    eventHelper->On(ptm::Cmd_MoneyFromOtherNotify, this, &PlayerEntity::OnMoneyFromOther);
    eventHelper->On(ptm::Cmd_EventDoneNotify, this, &PlayerEntity::OnEventDone);
    eventHelper->On(ptm::Cmd_BuyHouseResp, this, &PlayerEntity::OnBuyHouseResp);
    eventHelper->On(ptm::Cmd_AdRewardResp, this, &PlayerEntity::OnAdRewardResp);
    eventHelper->On(ptm::Cmd_BrokenNotify, this, &PlayerEntity::OnBrokenResp);
    eventHelper->On(ptm::Cmd_PlayerRentResp, this, &PlayerEntity::OnRentResp);

    if (PlayerData* player = PlayerData::Instance()) {
        player->Entity = this;
    }
    canMove = true;
    waitNodeInfo = currentNodeID;
    // The server has not yet run the event of the node the player stands on.
    if (Property != nullptr && !Property->IsIntoNode) {
        ClientAPI::Instance().RequestIntoNode(currentNodeID);
    }
    // The rent earned while the player was away.
    ClientAPI::Instance().ReuqestPlayerRent();
}

// Undoes what OnShow set up, in a form that is fine to run when the listener or the helper was
// never made.
void PlayerEntity::OnHide(bool isShutdown, const std::any& userData) {
    PawnEntity::OnHide(isShutdown, userData);
    if (engine::AudioListener* ear = listener.Get()) {
        engine::Object::Destroy(ear);
    }
    listener.Reset();
    if (eventHelper != nullptr) {
        eventHelper->Destroy();
    }
    // A bankruptcy box still waiting on its one-second delay must not open for a hidden pawn.
    CancelInvoke();
    // Another entity may already have registered itself as the player's; its pointer is left
    // alone.
    if (PlayerData* player = PlayerData::Instance(); player != nullptr && player->Entity == this) {
        player->Entity = nullptr;
    }
}

// The base class handles the change first. Death clears bLive and fires PlayerDead, and a money
// change refreshes the HUD if there is one.
void PlayerEntity::OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                    const PropertyValue& oldValue) {
    PawnEntity::OnPropertyChange(propName, newValue, oldValue);
    if (propName == "State") {
        // The value is a variant, so a State that is not held as a uint32 gives null here and is
        // ignored.
        const auto* state = std::get_if<std::uint32_t>(&newValue);
        if (state != nullptr && *state == ptm::DeadStatus) {
            bLive = false;
            if (GameEntry::Event != nullptr) {
                GameEntry::Event->Fire(this, std::make_shared<EventArgs>(Constant::EventDef::PlayerDead, std::any()));
            }
        }
    } else if (propName == "Money") {
        // A HUD made later counts to the current money by itself when it starts.
        if (UIGame* hud = UIGame::Instance()) {
            hud->UpdateMoney();
        }
    }
}

// The node is noted before the request goes out, so that the reply is accepted when it comes.
void PlayerEntity::OnMoveDone(std::int32_t nodeID) {
    waitNodeInfo = nodeID;
    PawnEntity::OnMoveDone(nodeID);
    ClientAPI::Instance().RequestIntoNode(nodeID);
}

void PlayerEntity::SetLive() {
    PawnEntity::SetLive();
    bLive = true;
}

// Both conditions are needed: after a death bLive stays false until SetLive or OnShow, even if
// State has gone back to normal by then.
bool PlayerEntity::IsLive() const {
    return Property != nullptr && Property->State == ptm::NormalStatus && bLive;
}

// Starts the HUD's flying money at the node's building. Without a board, a building or a HUD
// nothing is shown, as this is decoration only.
void PlayerEntity::PayRentAni(int nodeID) {
    const GridMap* board = GridMap::Instance();
    engine::GameObject* build = board != nullptr ? board->GetBuildObj(nodeID) : nullptr;
    if (build == nullptr) {
        return;
    }
    if (UIGame* hud = UIGame::Instance()) {
        hud->ShowFlyMoney(build->GetTransform()->Position());
    }
}

// Puts a marker on each node after the current one, up to and including the target: from node 5 to
// target 8 it marks 6, 7 and 8. An id that is not on the board ends the loop with an error, and
// the markers already placed remain.
void PlayerEntity::ShowPath(int targetNodeID) {
    const GridMap* board = GridMap::Instance();
    const engine::GameObject* marker = PreAsset::Instance != nullptr ? PreAsset::Instance->PathNodeEffect : nullptr;
    if (board == nullptr || marker == nullptr) {
        engine::Log::Error("PlayerEntity: no board or path marker for ShowPath");
        return;
    }
    for (int id = currentNodeID + 1; id <= targetNodeID; ++id) {
        const GridMapNode* node = board->GetNode(id);
        if (node == nullptr) {
            engine::Log::Error("PlayerEntity: ShowPath past the last node " + std::to_string(id));
            return;
        }
        // The markers float 0.2 above the flat board. glm takes w first, so this quaternion means
        // no rotation.
        engine::Object::Instantiate(marker, {node->X, 0.2f, node->Y}, glm::quat(1, 0, 0, 0));
    }
}

void PlayerEntity::Broken() {
    if (const GridMap* board = GridMap::Instance()) {
        GetTransform()->SetPosition(board->GetNodePosition(0));
    }
    StandOn(0);
}

void PlayerEntity::DisposeNodeEvent(const ptm::IntoNodeResp& data) {
    GridMap* board = GridMap::Instance();
    if (HouseOwners* houses = HouseOwners::Instance()) {
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
        houses->Learn(data, now.count());
    }
    switch (data.event()) {
    case ptm::ForSaleBuild:
    case ptm::ShowBtn:
        if (board != nullptr) {
            board->ShowOperateButton(data);
        }
        break;
    case ptm::PayRent: {
        if (board != nullptr) {
            board->ShowOperateButton(data);
        }
        const PlayerData* player = PlayerData::Instance();
        if (player != nullptr && data.owner() != player->EntityDBID) {
            PayRentAni(data.nodeid());
        }
        break;
    }
    case ptm::ForceStop:
        canMove = false;
        if (UIStopCountdown* cover = UIStopCountdown::Instance()) {
            cover->Begin(data.time());
        }
        break;
    case ptm::Fine: {
        engine::Ref<PlayerEntity> self(this);
        const int nodeID = data.nodeid();
        ShowOkBox(TextFormat::Format(data.content(), TextFormat::TruncateToInt(data.paymoney())), [self, nodeID] {
            if (PlayerEntity* entity = self.Get()) {
                entity->PayRentAni(nodeID);
            }
            return true;
        });
        break;
    }
    case ptm::Reward:
        PlayUISound(RewardSound);
        ShowOkBox(TextFormat::Format(data.content(), TextFormat::TruncateToInt(data.reward())));
        break;
    default:
        break;
    }
}

void PlayerEntity::OnIntoNodeResp(const ptm::IntoNodeResp& resp) {
    if (resp.nodeid() != waitNodeInfo) {
        return;
    }
    waitNodeInfo = 0;
    DisposeNodeEvent(resp);
}

void PlayerEntity::OnMoneyFromOther(const ptm::MoneyFromOtherNotify& notify) {
    if (MessageBox* boxes = Boxes()) {
        boxes->ShowAlert(TextFormat::Format("获得{0}交的房租{1}", notify.othername(), notify.money()));
    }
    PlayUISound(RewardSound);
}

void PlayerEntity::OnEventDone(const ptm::EventDoneNotify& notify) {
    if (notify.event() == ptm::ForceStop) {
        canMove = true;
        if (UIStopCountdown* cover = UIStopCountdown::Instance()) {
            cover->End();
        }
    }
}

void PlayerEntity::OnBuyHouseResp(const ptm::BuyHouseResp& resp) {
    if (resp.err() != ptm::NoneError) {
        return;
    }
    PlayUISound(RewardSound);
    if (HouseOwners* houses = HouseOwners::Instance(); houses != nullptr && Property != nullptr) {
        if (const PlayerData* player = PlayerData::Instance()) {
            houses->SetOwner(static_cast<int>(Property->GridNode), player->EntityDBID, resp.ownername());
        }
    }
    if (UIFloatButton* button = UIFloatButton::Instance()) {
        button->UpdateMineHouseBtn(resp);
    }
}

void PlayerEntity::OnAdRewardResp(const ptm::AdRewardResp& resp) {
    PlayUISound(RewardSound);
    ShowOkBox(resp.err() != ptm::NoneError ? "今日奖励已到上限" : TextFormat::Format("获得{0}资金", resp.money()));
}

void PlayerEntity::OnBrokenResp(const ptm::BrokenNotify&) {
    Invoke("DelayBroken", 1.0f, [this] { DelayBroken(); });
}

void PlayerEntity::DelayBroken() {
    PlayUISound("broken");
    MessageBox* boxes = Boxes();
    if (boxes == nullptr) {
        return;
    }
    engine::Ref<PlayerEntity> self(this);
    // Going back to the start hangs on the player's confirmation, and the Ref covers a pawn that
    // has gone by then.
    boxes->ShowBroken("你已破产，请重新开始", [self] {
        if (PlayerEntity* entity = self.Get()) {
            entity->Broken();
        }
        return true;
    });
}

void PlayerEntity::OnRentResp(const ptm::PlayerRentResp& resp) {
    ShowOkBox(TextFormat::Format("获得房租收入{0}", resp.money()));
}

} // namespace rb
