#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "game.pb.h"
#include "login/LoginData.h"
#include "world/HandProp.h"
#include "world/PawnProperty.h"

namespace rb {

class PlayerEntity;

// The local player's record: created fresh at each login, dropped by a restart.
class PlayerData {
public:
    // None before the first login and after a restart.
    static PlayerData* Instance() { return instance.get(); }
    static void SetInstance(std::unique_ptr<PlayerData> data) { instance = std::move(data); }
    // Replaces the record with a new one.
    static void InitData();
    // The record's property object as the local pawn keeps it: the pawn holds the record alive, so a restart
    // that drops the record before the pawn is hidden leaves the pawn nothing dangling.
    static std::shared_ptr<PawnProperty> SharedPropertys();

    std::uint64_t EntityId = 0;
    std::uint64_t EntityDBID = 0;
    PawnProperty Propertys;
    LoginData Login;
    // Set by the player's entity while it is shown.
    PlayerEntity* Entity = nullptr;
    bool IsInControlMode = true;
    std::vector<int> UnlockModels;
    rb::HandProp HandProp;
    // Milliseconds since 1970-01-01 00:00 UTC of the last advertisement.
    std::int64_t PreMissionReqTime = 0;
    // Holdings by stock id; none until the first holdings reply.
    std::optional<std::map<std::uint64_t, ptm::PlayerStockItem>> Stocks;

    // The local entity id names the local player's pawn.
    bool IsPlayer(int id) const;
    bool HasEnoughMoney(float val) const { return val <= Propertys.Money; }
    void UpdateShowAdTime();
    bool IsInAdCooldown() const;
    void UpdateStockCount(const ptm::PlayerStockItem& data);

private:
    inline static std::shared_ptr<PlayerData> instance;
};

} // namespace rb
