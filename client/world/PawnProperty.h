#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/BaseProperty.h"

namespace rb {

// The properties of a player or pawn; the field names are the names the property blob uses.
class PawnProperty : public BaseProperty {
public:
    std::string Name;
    // An EPawnStatus value: 1 alive, 3 dead.
    std::uint32_t State = 0;
    std::uint32_t RoleID = 0;
    std::uint32_t AdRewardTimes = 0;
    std::uint32_t Score = 0;
    std::int64_t LastAdRewardTime = 0;
    float Money = 0;
    std::uint32_t GridNode = 0;
    std::uint64_t StockID = 0;
    bool IsIntoNode = false;

    void UpdateData(std::uint32_t num, std::string_view data) { BaseProperty::UpdateData(num, data, Fields()); }
    static const PropertyFieldTable& Fields();
};

} // namespace rb
