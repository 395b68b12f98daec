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

ProcedureGame::ProcedureGame() = default;

ProcedureGame::~ProcedureGame() = default;

void ProcedureGame::OnInit(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnInit(procedureOwner);
    EntityIDMap::Init();
}

void ProcedureGame::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    eventHelper = std::make_unique<EventHelper>();
    const auto on = [this](int id, void (ProcedureGame::*handler)(const framework::GameEventArgs&)) {
        eventHelper->Subscribe(
            id, [this, handler](const void*, const framework::GameEventArgs& e) { (this->*handler)(e); });
    };
    on(framework::LoadSceneSuccessEventArgs::EventId, &ProcedureGame::OnSceneLoadSuccess);
    on(framework::UnloadSceneSuccessEventArgs::EventId, &ProcedureGame::OnUnloadSceneSuccess);
    on(framework::ShowEntitySuccessEventArgs::EventId, &ProcedureGame::OnShowEntitySuccess);
    eventHelper->Subscribe(Constant::EventDef::PlayerEntityShow,
                           [this](const void* sender, const framework::GameEventArgs&) { OnPlayerEntityShow(sender); });
    on(ptm::Cmd_EnterCellOk, &ProcedureGame::OnEnterCellOk);
    on(ptm::Cmd_ExitCellResp, &ProcedureGame::OnExitCell);
    on(ptm::Cmd_ThrowDiceResp, &ProcedureGame::OnDiceDataResp);
    on(ptm::Cmd_PlayerStockResp, &ProcedureGame::OnPlayerStockResp);
    on(ptm::Cmd_DealStockResp, &ProcedureGame::OnDealStockResp);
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
        if (entityMgr != nullptr) {
            entityMgr->Destroy();
            entityMgr.reset();
        }
        eventHelper.reset();
    }
}

PawnEntity* ProcedureGame::GetPawnEntity(std::uint64_t entityID) const {
    framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity, entityID);
    return entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
}

void ProcedureGame::OnSceneLoadSuccess(const framework::GameEventArgs& e) {
    const auto& loaded = static_cast<const framework::LoadSceneSuccessEventArgs&>(e);
    entityMgr = std::make_unique<EntityAOIMgr>();
    if (GameEntry::InitCamera != nullptr) {
        GameEntry::InitCamera->GetGameObject()->SetActive(false);
    }
    ClientAPI::Instance().RequestEnterWorld();
    GameCamera = FirstCameraOf(loaded.SceneAssetName);
    SoundComponentExt::PlayBgm(GameEntry::Sound);
}

void ProcedureGame::OnUnloadSceneSuccess(const framework::GameEventArgs&) {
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

void ProcedureGame::OnShowEntitySuccess(const framework::GameEventArgs& e) {
    const auto& shown = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
    if (shown.Entity == nullptr) {
        return;
    }
    if (engine::GameObject* object = shown.Entity->Handle()) {
        object->SetName(object->Name() + "-" + std::to_string(shown.Entity->Id()));
    }
}

void ProcedureGame::OnPlayerEntityShow(const void* sender) {
    if (PlayerData* data = PlayerData::Instance()) {
        data->Entity = static_cast<PlayerEntity*>(const_cast<void*>(sender));
    }
    if (GameEntry::UI != nullptr) {
        GameEntry::UI->OpenUIForm(AssetUtility::GetUIFormAsset(UIFormName), UIGroupName);
    }
    SoundComponentExt::PlayBgm(GameEntry::Sound);
}

void ProcedureGame::OnEnterCellOk(const framework::GameEventArgs& e) {
    const auto message = EventHelper::GetUserData<ptm::EnterCellOk>(e);
    PlayerData* data = PlayerData::Instance();
    if (message == nullptr || data == nullptr) {
        return;
    }
    SoundComponentExt::DisableAllListeners(GameEntry::Sound);
    const glm::vec3 position{message->pos().x(), message->pos().y(), message->pos().z()};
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

void ProcedureGame::OnExitCell(const framework::GameEventArgs&) {
    if (GameEntry::UI != nullptr) {
        GameEntry::UI->CloseAllLoadedUIForms();
    }
    UnloadSceneClear();
}

void ProcedureGame::OnDiceDataResp(const framework::GameEventArgs& e) {
    const auto message = EventHelper::GetUserData<ptm::ThrowDiceResp>(e);
    if (message == nullptr) {
        return;
    }
    // The HUD shows the local player's die before the pawn sets off.
    if (const PlayerData* data = PlayerData::Instance(); data != nullptr && message->entityid() == data->EntityId) {
        if (UIGame* hud = UIGame::Instance()) {
            hud->OnDiceDataResp(*message);
        }
    }
    if (entityMgr != nullptr) {
        entityMgr->OnDiceResp(*message);
    }
}

void ProcedureGame::OnPlayerStockResp(const framework::GameEventArgs& e) {
    const auto message = EventHelper::GetUserData<ptm::PlayerStockResp>(e);
    PlayerData* data = PlayerData::Instance();
    if (message == nullptr || data == nullptr) {
        return;
    }
    data->Stocks.emplace();
    for (const ptm::PlayerStockItem& item : message->items()) {
        (*data->Stocks)[item.stockid()] = item;
    }
}

void ProcedureGame::OnDealStockResp(const framework::GameEventArgs& e) {
    const auto message = EventHelper::GetUserData<ptm::DealStockResp>(e);
    if (message == nullptr) {
        return;
    }
    if (message->err() != ptm::NoneError) {
        const int err = message->err();
        const std::string name = err == ptm::NoStock             ? std::string(NoStockText)
                                 : ptm::ESrvErrCode_IsValid(err) ? ptm::ESrvErrCode_Name(message->err())
                                                                 : std::to_string(err);
        if (MessageBox* box = MessageBox::Instance()) {
            box->ShowOkBox(name);
        }
        return;
    }
    if (PlayerData* data = PlayerData::Instance()) {
        data->UpdateStockCount(message->stock());
    }
    if (GameEntry::Event != nullptr) {
        GameEntry::Event->Fire(
            this, std::make_shared<EventArgs>(Constant::EventDef::DealStockResp,
                                              std::any(std::shared_ptr<google::protobuf::Message>(message))));
    }
}

} // namespace rb
