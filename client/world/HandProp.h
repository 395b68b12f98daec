/*
 * Sorts an item by its type alone, without regard to PropID: both weapon types count as hand
 * items, while Collect is a hand item but no weapon.
 */
#pragma once

#include <cstdint>

#include "common.pb.h"

namespace rb {

// The item in a player's hand.
class HandProp {
public:
    std::int32_t PropID = 0;
    ptm::EPropType PropType = ptm::NormalPropType;

    bool IsHandProp() const {
        return PropType == ptm::Weapon || PropType == ptm::Collect || PropType == ptm::WeaponRanged;
    }
    bool IsWeapon() const { return PropType == ptm::Weapon || PropType == ptm::WeaponRanged; }
};

} // namespace rb
