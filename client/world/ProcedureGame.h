#pragma once

#include <cstdint>
#include <memory>

#include "engine/Ref.h"
#include "game.pb.h"
#include "net/EventHelper.h"
#include "shell/ProcedureBase.h"

namespace rb::engine {
class Camera;
}
namespace rb::framework {
struct LoadSceneSuccessEventArgs;
struct ShowEntitySuccessEventArgs;
struct UnloadSceneSuccessEventArgs;
} // namespace rb::framework

namespace rb {

class EntityAOIMgr;
class PawnEntity;

// The player in the world, the last procedure of the game: loads the game scene, enters the server's cell,
// shows the local pawn and opens the main HUD, and is the first receiver of dice results, holdings and trade
// results. Loading -> entering world (area-of-interest manager made, EnterCellReq sent) -> spawning (EnterCellOk:
// local pawn asked for) -> playing (the pawn shown, the HUD open) -> leaving (ExitCellResp: forms closed,
// entities hidden, scenes unloading) -> idle (an unload completed: manager and subscriptions gone).
class ProcedureGame : public ProcedureBase {
public:
    static constexpr const char* SceneName = "Main";
    static constexpr const char* UIFormName = "UIGame";
    static constexpr const char* UIGroupName = "Main";
    static constexpr const char* LocalEntityType = "Player";
    // A trade refused because the stock is gone from the market (its player went bankrupt): the bare code
    // would leave the player guessing.
    static constexpr const char* NoStockText = "该股票已退市,无法买卖";

    ProcedureGame();
    ~ProcedureGame() override;

    void OnInit(framework::ProcedureManager& procedureOwner) override;
    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    // The pawn of a server entity id; null when it is not mapped, not shown yet or has no pawn logic.
    PawnEntity* GetPawnEntity(std::uint64_t entityID) const;
    // Null before the game scene has loaded and after a scene unload completed.
    EntityAOIMgr* EntityManager() const { return entityMgr.get(); }

    // The camera of the game scene, found when it has loaded.
    inline static engine::Ref<engine::Camera> GameCamera;

private:
    void OnSceneLoadSuccess(const framework::LoadSceneSuccessEventArgs& loaded);
    void OnUnloadSceneSuccess(const framework::UnloadSceneSuccessEventArgs& unloaded);
    void OnShowEntitySuccess(const framework::ShowEntitySuccessEventArgs& shown);
    void OnPlayerEntityShow(const void* sender);
    void OnEnterCellOk(const ptm::EnterCellOk& message);
    void OnExitCell(const ptm::ExitCellResp& message);
    void OnDiceDataResp(const ptm::ThrowDiceResp& message);
    void OnPlayerStockResp(const ptm::PlayerStockResp& message);
    void OnDealStockResp(const ptm::DealStockResp& message);

    std::unique_ptr<EventHelper> eventHelper;
    std::unique_ptr<EntityAOIMgr> entityMgr;
};

} // namespace rb
