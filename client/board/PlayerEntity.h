#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "game.pb.h"
#include "net/EventHelper.h"
#include "world/PawnEntity.h"

namespace rb::engine {
class AudioListener;
}

namespace rb {

// The local player's pawn: after a walk it asks the server what the node it stopped on does, and turns the
// answer into the action button, money animations, message boxes and the movement lock. It also answers the
// player's own notifications: rent collected and paid, purchases, advertisement rewards and bankruptcy.
class PlayerEntity : public PawnEntity {
public:
    engine::Ref<engine::AudioListener> listener;
    bool bLive = false;
    std::unique_ptr<EventHelper> eventHelper;
    // The node whose IntoNodeResp is awaited; 0 once an answer was handled (node 0 is a real node too).
    std::int32_t waitNodeInfo = 0;
    // Dice throws are allowed; false while a forced stop holds the pawn.
    bool canMove = true;

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                          const PropertyValue& oldValue) override;
    std::vector<std::string> WatchedProperties() const override { return {"State", "Money"}; }
    void OnMoveDone(std::int32_t nodeID) override;
    void SetLive() override;

    bool CanMove() const { return canMove; }
    bool IsLive() const;
    // Coins fly from the HUD's money to the node's building.
    void PayRentAni(int nodeID);
    // Path markers on the nodes after the current one up to the target (ascending, no wrap).
    void ShowPath(int targetNodeID);
    // Straight to node 0, without a walk or a request.
    void Broken();
    void DisposeNodeEvent(const ptm::IntoNodeResp& data);

private:
    void OnIntoNodeResp(const ptm::IntoNodeResp& resp);
    void OnMoneyFromOther(const ptm::MoneyFromOtherNotify& notify);
    void OnEventDone(const ptm::EventDoneNotify& notify);
    void OnBuyHouseResp(const ptm::BuyHouseResp& resp);
    void OnAdRewardResp(const ptm::AdRewardResp& resp);
    void OnBrokenResp(const ptm::BrokenNotify& notify);
    void OnRentResp(const ptm::PlayerRentResp& resp);
    void DelayBroken();
};

} // namespace rb
