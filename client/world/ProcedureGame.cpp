#include "world/ProcedureGame.h"

#include <map>

#include "board/PlayerEntity.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"
#include "framework/event/EventComponent.h"
#include "framework/objectpool/ObjectPoolComponent.h"
#include "framework/scene/SceneComponent.h"
#include "framework/scene/SceneEvents.h"
#include "framework/ui/UIComponent.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "world/EntityAOIMgr.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"

namespace rb {

namespace {

// Searches the scene's root objects in order and returns the first camera found on or below one;
// null without a scene component or a camera.
engine::Camera* FirstCameraOf(const std::string& sceneAssetName) {
    if (GameEntry::Scene == nullptr) {
        return nullptr;
    }
    for (engine::GameObject* root : GameEntry::Scene->GetSceneRoots(sceneAssetName)) {
        if (auto* camera = root->GetComponentInChildren<engine::Camera>()) {
            return camera;
        }
    }
    return nullptr;
}

} // namespace

// Constructor and destructor are defaulted here, where EntityAOIMgr is a complete type; the header
// only forward-declares it, and unique_ptr must see the whole class to delete it.
ProcedureGame::ProcedureGame() = default;

ProcedureGame::~ProcedureGame() = default;

void ProcedureGame::OnInit(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnInit(procedureOwner);
    // The id map has to be ready before OnEnterCellOk asks it for the local pawn's id.
    EntityIDMap::Init();
}

void ProcedureGame::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    eventHelper = std::make_unique<EventHelper>();
    eventHelper->On(framework::LoadSceneSuccessEventArgs::EventId, this, &ProcedureGame::OnSceneLoadSuccess);
    eventHelper->On(framework::UnloadSceneSuccessEventArgs::EventId, this, &ProcedureGame::OnUnloadSceneSuccess);
    eventHelper->On(framework::ShowEntitySuccessEventArgs::EventId, this, &ProcedureGame::OnShowEntitySuccess);
    // The pawn is the sender, which no payload carries.
    eventHelper->Subscribe(Constant::EventDef::PlayerEntityShow,
                           [this](const void* sender, const framework::GameEventArgs&) { OnPlayerEntityShow(sender); });
    eventHelper->On(ptm::Cmd_EnterCellOk, this, &ProcedureGame::OnEnterCellOk);
    eventHelper->On(ptm::Cmd_ExitCellResp, this, &ProcedureGame::OnExitCell);
    eventHelper->On(ptm::Cmd_ThrowDiceResp, this, &ProcedureGame::OnDiceDataResp);
    eventHelper->On(ptm::Cmd_PlayerStockResp, this, &ProcedureGame::OnPlayerStockResp);
    eventHelper->On(ptm::Cmd_DealStockResp, this, &ProcedureGame::OnDealStockResp);
    if (GameEntry::Scene == nullptr) {
        engine::Log::Error("ProcedureGame: no scene component");
        return;
    }
    GameEntry::Scene->LoadScene(AssetUtility::GetSceneAsset(SceneName), 0);
}

void ProcedureGame::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    // The game never leaves this procedure but to quit: nothing may call back into it afterwards.
    if (isShutdown) {
        // Null when the scene never loaded or has already been unloaded.
        if (entityMgr != nullptr) {
            entityMgr->Destroy();
            entityMgr.reset();
        }
        eventHelper.reset();
    }
}

PawnEntity* ProcedureGame::GetPawnEntity(std::uint64_t entityID) const {
    framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity, entityID);
    // dynamic_cast gives null both for an entity without logic and for one whose logic is of
    // another class.
    return entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
}

void ProcedureGame::OnSceneLoadSuccess(const framework::LoadSceneSuccessEventArgs& loaded) {
    entityMgr = std::make_unique<EntityAOIMgr>();
    if (GameEntry::InitCamera != nullptr) {
        GameEntry::InitCamera->GetGameObject()->SetActive(false);
    }
    ClientAPI::Instance().RequestEnterWorld();
    GameCamera = FirstCameraOf(loaded.SceneAssetName);
    SoundComponentExt::PlayBgm(GameEntry::Sound);
}

void ProcedureGame::OnUnloadSceneSuccess(const framework::UnloadSceneSuccessEventArgs&) {
    if (entityMgr != nullptr) {
        entityMgr->Destroy();
        entityMgr.reset();
    }
    // This handler's own subscription goes too; the event system copes with a handler that drops itself.
    eventHelper->Destroy();
    if (GameEntry::ObjectPool != nullptr) {
        GameEntry::ObjectPool->ReleaseAllUnused();
    }
}

void ProcedureGame::OnShowEntitySuccess(const framework::ShowEntitySuccessEventArgs& shown) {
    if (shown.Entity == nullptr) {
        return;
    }
    if (engine::GameObject* object = shown.Entity->Handle()) {
        object->SetName(object->Name() + "-" + std::to_string(shown.Entity->Id()));
    }
}

void ProcedureGame::OnPlayerEntityShow(const void* sender) {
    if (PlayerData* data = PlayerData::Instance()) {
        // The sender must have been passed as a PlayerEntity pointer: a cast from void* adjusts
        // nothing, so a pointer to one of its other base classes would come out wrong. It is
        // stored before the HUD is opened.
        data->Entity = static_cast<PlayerEntity*>(const_cast<void*>(sender));
    }
    if (GameEntry::UI != nullptr) {
        GameEntry::UI->OpenUIForm(AssetUtility::GetUIFormAsset(UIFormName), UIGroupName);
    }
    SoundComponentExt::PlayBgm(GameEntry::Sound);
}

void ProcedureGame::OnEnterCellOk(const ptm::EnterCellOk& message) {
    PlayerData* data = PlayerData::Instance();
    if (data == nullptr) {
        return;
    }
    SoundComponentExt::DisableAllListeners(GameEntry::Sound);
    const glm::vec3 position{message.pos().x(), message.pos().y(), message.pos().z()};
    // The local pawn is known by the id the login gave; the message's own id is not consulted.
    const int id = EntityIDMap::GetNewID(data->EntityId);
    PawnInitParam param(position, PlayerData::SharedPropertys(), LocalEntityType);
    if (GameEntry::Entity == nullptr) {
        engine::Log::Error("ProcedureGame: no entity component");
        return;
    }
    GameEntry::Entity->ShowEntity<PlayerEntity>(id, AssetUtility::GetEntityAsset(EntityAOIMgr::RoleAssetName),
                                                EntityAOIMgr::PawnEntityGroup, std::move(param));
}

void ProcedureGame::OnExitCell(const ptm::ExitCellResp&) {
    if (GameEntry::UI != nullptr) {
        GameEntry::UI->CloseAllLoadedUIForms();
    }
    UnloadSceneClear();
}

void ProcedureGame::OnDiceDataResp(const ptm::ThrowDiceResp& message) {
    // The HUD shows the local player's die before the pawn sets off.
    if (const PlayerData* data = PlayerData::Instance(); data != nullptr && message.entityid() == data->EntityId) {
        if (UIGame* hud = UIGame::Instance()) {
            hud->OnDiceDataResp(message);
        }
    }
    if (entityMgr != nullptr) {
        entityMgr->OnDiceResp(message);
    }
}

void ProcedureGame::OnPlayerStockResp(const ptm::PlayerStockResp& message) {
    PlayerData* data = PlayerData::Instance();
    if (data == nullptr) {
        return;
    }
    data->Stocks.emplace();
    for (const ptm::PlayerStockItem& item : message.items()) {
        (*data->Stocks)[item.stockid()] = item;
    }
}

void ProcedureGame::OnDealStockResp(const ptm::DealStockResp& message) {
    if (message.err() != ptm::NoneError) {
        const int err = message.err();
        const std::string name = err == ptm::NoStock             ? std::string(NoStockText)
                                 : ptm::ESrvErrCode_IsValid(err) ? ptm::ESrvErrCode_Name(message.err())
                                                                 : std::to_string(err);
        if (MessageBox* box = MessageBox::Instance()) {
            box->ShowOkBox(name);
        }
        return;
    }
    if (PlayerData* data = PlayerData::Instance()) {
        data->UpdateStockCount(message.stock());
    }
    // Passed on as a copy: a subscriber is handed the message, not the record that owns it.
    if (GameEntry::Event != nullptr) {
        std::shared_ptr<google::protobuf::Message> copy = std::make_shared<ptm::DealStockResp>(message);
        GameEntry::Event->Fire(
            this, std::make_shared<EventArgs>(Constant::EventDef::DealStockResp, std::any(std::move(copy))));
    }
}

} // namespace rb
