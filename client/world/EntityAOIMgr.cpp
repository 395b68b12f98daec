#include "world/EntityAOIMgr.h"

#include "engine/Log.h"
#include "framework/entity/EntityComponent.h"
#include "login/PlayerData.h"
#include "shell/AssetUtility.h"
#include "shell/GameEntry.h"
#include "wireOrder.pb.h"
#include "world/AIEntity.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"

namespace rb {

namespace {

glm::vec3 ToVector(const ptm::PVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Answers false while there is no PlayerData, so every entity then counts as someone else's.
bool IsLocalPlayer(std::uint64_t entityId) {
    const PlayerData* data = PlayerData::Instance();
    return data != nullptr && data->EntityId == entityId;
}

// Answers null both when the server id has no shown entity and when the entity's logic is of
// another type. The callers drop the message in either case.
template <class T>
T* LogicOf(std::uint64_t entityId) {
    framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity, entityId);
    return entity != nullptr ? dynamic_cast<T*>(entity->Logic()) : nullptr;
}

} // namespace

EntityAOIMgr::EntityAOIMgr() {
    eventHelper.On(ptm::Cmd_MoveUpdate, this, &EntityAOIMgr::OnEntityPosUpdate);
    eventHelper.On(ptm::Cmd_EntityAOIS, this, &EntityAOIMgr::OnEntityAOIs);
    eventHelper.On(ptm::Cmd_PropsSyncClient, this, &EntityAOIMgr::OnEntityPropsSync);
}

void EntityAOIMgr::Destroy() {
    eventHelper.Destroy();
    EntityIDMap::Clear();
}

void EntityAOIMgr::OnDiceResp(const ptm::ThrowDiceResp& data) {
    if (PawnEntity* pawn = LogicOf<PawnEntity>(data.entityid())) {
        pawn->MoveTo(data.start(), data.steps());
    }
}

void EntityAOIMgr::AddAOIEntity(const ptm::EnterAOI& aoiData) {
    const std::string& type = aoiData.entitytype();
    // Records of other entity types are ignored without a log entry, and no local id is spent on
    // them.
    if (type != "Player" && type != "PlayerAI" && type != "AIAgent") {
        return;
    }
    // The local pawn is the game procedure's.
    if (IsLocalPlayer(aoiData.entityid())) {
        return;
    }
    PawnInitParam param(ToVector(aoiData.pos()));
    // The blob is applied before the pawn is shown because PawnEntity::OnShow reads the start node
    // and the name from these properties.
    param.Property->UpdateData(aoiData.propnum(), aoiData.properties());
    param.EntityType = type;
    // Mapped before ShowEntity is called, so that a leaving record that arrives during the load
    // can find the local id and cancel it.
    const int id = EntityIDMap::GetNewID(aoiData.entityid());
    if (GameEntry::Entity == nullptr) {
        engine::Log::Error("EntityAOIMgr: no entity component");
        return;
    }
    const std::string asset = AssetUtility::GetEntityAsset(RoleAssetName);
    // Both branches move param away, which is fine because just one of them runs; nothing may read
    // it afterwards.
    if (type == "AIAgent") {
        GameEntry::Entity->ShowEntity<AIEntity>(id, asset, PawnEntityGroup, std::move(param));
    } else {
        GameEntry::Entity->ShowEntity<PawnEntity>(id, asset, PawnEntityGroup, std::move(param));
    }
}

void EntityAOIMgr::RemoveAOIEntity(const ptm::EnterAOI& aoiData) {
    EntityIDMap::HideEntity(GameEntry::Entity, aoiData.entityid());
}

void EntityAOIMgr::UpdateEntityAOI(const ptm::EnterAOI& aoiData, bool bEnter) {
    if (bEnter) {
        AddAOIEntity(aoiData);
    } else {
        RemoveAOIEntity(aoiData);
    }
}

void EntityAOIMgr::TmpRole() {
    PawnInitParam param({1.0f, 0.0f, 1.0f});
    param.Property->Name = "影子";
    param.Property->RoleID = 1;
    if (GameEntry::Entity != nullptr) {
        // The id is passed in directly and never entered in EntityIDMap, so this pawn has no
        // server id through which messages could reach it.
        GameEntry::Entity->ShowEntity<PawnEntity>(666, AssetUtility::GetEntityAsset(RoleAssetName), PawnEntityGroup,
                                                  std::move(param));
    }
}

void EntityAOIMgr::OnEntityPosUpdate(const ptm::MoveUpdate& data) {
    if (IPawnEntity* pawn = LogicOf<IPawnEntity>(data.entityid())) {
        pawn->UpdateProxyMoveData(data);
    }
}

void EntityAOIMgr::OnEntityAOIs(const google::protobuf::Message& message) {
    // The records are applied in the order the server wrote them, which a parsed map forgets; the message
    // registry decodes them as the ordered list. Any other decoding of the same bytes is read again as one.
    ptm::wire::EntityAOISInOrder reread;
    const auto* records = dynamic_cast<const ptm::wire::EntityAOISInOrder*>(&message);
    if (records == nullptr) {
        if (!reread.ParseFromString(message.SerializeAsString())) {
            return;
        }
        records = &reread;
    }
    for (const ptm::wire::Int32BytesEntry& entry : records->data()) {
        const std::string& value = entry.value();
        if (value.empty()) {
            continue;
        }
        ptm::EnterAOI aoi;
        if (!aoi.ParseFromArray(value.data() + 1, static_cast<int>(value.size() - 1))) {
            continue;
        }
        UpdateEntityAOI(aoi, value[0] != 0);
    }
}

void EntityAOIMgr::OnEntityPropsSync(const ptm::PropsSyncClient& data) {
    framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity, data.entityid());
    if (entity == nullptr) {
        if (IsLocalPlayer(data.entityid())) {
            // Before the local pawn is shown its properties still reach the player's record.
            PlayerData::Instance()->Propertys.UpdateData(data.num(), data.data());
        } else {
            engine::Log::Warning("entity is null " + std::to_string(data.entityid()));
        }
        return;
    }
    if (auto* updater = dynamic_cast<IPropertyUpdater*>(entity->Logic())) {
        updater->UpdateProps(data.num(), data.data());
    }
}

} // namespace rb
