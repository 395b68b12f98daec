#include "login/PlayerData.h"

#include <string>

#include "engine/Log.h"
#include "framework/setting/SettingComponent.h"
#include "login/TimeUtility.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "world/EntityIDMap.h"

namespace rb {

void PlayerData::InitData() {
    instance = std::make_shared<PlayerData>();
}

std::shared_ptr<PawnProperty> PlayerData::SharedPropertys() {
    // The returned pointer shares ownership of the whole PlayerData, so the properties outlive a
    // replaced or cleared instance for as long as someone holds it.
    return instance != nullptr ? std::shared_ptr<PawnProperty>(instance, &instance->Propertys) : nullptr;
}

bool PlayerData::IsPlayer(int id) const {
    return EntityIDMap::GetID(static_cast<std::int32_t>(id)) == EntityId;
}

void PlayerData::UpdateShowAdTime() {
    PreMissionReqTime = TimeUtility::UnixTimestamp();
    if (GameEntry::Setting == nullptr) {
        engine::Log::Error("UpdateShowAdTime: no settings store");
        return;
    }
    GameEntry::Setting->SetString(Constant::PlayerPrefsKey::LastShowAdTime, std::to_string(PreMissionReqTime));
}

bool PlayerData::IsInAdCooldown() const {
    if (GameEntry::Setting == nullptr) {
        engine::Log::Error("IsInAdCooldown: no settings store");
        return false;
    }
    const std::string value = GameEntry::Setting->GetString(Constant::PlayerPrefsKey::LastShowAdTime, "");
    if (value.empty()) {
        return false;
    }
    const float seconds = static_cast<float>(TimeUtility::DeltaTime(value)) / 1000.0f;
    if (seconds < 0) {
        engine::Log::Error("error lastShowAdTime:" + engine::Log::Printable(value));
        return true;
    }
    return seconds < Constant::GlobalData::AdCooldown;
}

void PlayerData::UpdateStockCount(const ptm::PlayerStockItem& data) {
    // A trade can be answered before the first holdings reply; it starts the holdings then.
    if (!Stocks) {
        Stocks.emplace();
    }
    (*Stocks)[data.stockid()] = data;
}

} // namespace rb
