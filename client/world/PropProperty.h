/*
 * Property object with a single blob field, PropID, filled through the base class from the table
 * Fields() returns.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "world/BaseProperty.h"

namespace rb {

class PropProperty : public BaseProperty {
public:
    std::uint32_t PropID = 0;

    void UpdateData(std::uint32_t num, std::string_view data) { BaseProperty::UpdateData(num, data, Fields()); }
    static const PropertyFieldTable& Fields();
};

} // namespace rb
