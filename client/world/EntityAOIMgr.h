#pragma once

#include "baseMsg.pb.h"
#include "game.pb.h"
#include "net/EventHelper.h"

namespace rb {

// Turns the server's area-of-interest records into pawns shown by the entity manager, and routes later
// property blobs, movement updates and dice results to the pawn of their server id. Lives from the end of the
// game scene's load until a scene unload completes.
class EntityAOIMgr {
public:
    // Subscribes the movement, area-of-interest and property messages.
    EntityAOIMgr();
    EntityAOIMgr(const EntityAOIMgr&) = delete;
    EntityAOIMgr& operator=(const EntityAOIMgr&) = delete;

    // Drops the subscriptions and empties the id map; shown pawns stay until the scene clean-up hides them.
    void Destroy();
    // The pawn of the result walks its steps from its start node.
    void OnDiceResp(const ptm::ThrowDiceResp& data);
    void AddAOIEntity(const ptm::EnterAOI& aoiData);
    void RemoveAOIEntity(const ptm::EnterAOI& aoiData);
    void UpdateEntityAOI(const ptm::EnterAOI& aoiData, bool bEnter);
    // A stand-alone test pawn under the fixed local id 666.
    void TmpRole();

    static constexpr const char* RoleAssetName = "Role";
    static constexpr const char* PawnEntityGroup = "PawnEntityGroup";

private:
    void OnEntityPosUpdate(const ptm::MoveUpdate& data);
    // The registry's decoding of EntityAOIS, which keeps its records in wire order.
    void OnEntityAOIs(const google::protobuf::Message& message);
    void OnEntityPropsSync(const ptm::PropsSyncClient& data);

    EventHelper eventHelper;
};

} // namespace rb
