#pragma once

#include <cstdint>
#include <string>

namespace rb {

// How the area-of-interest manager hands a property blob to an entity's logic object.
class IPropertyUpdater {
public:
    virtual ~IPropertyUpdater() = default;
    virtual void UpdateProps(std::uint32_t num, const std::string& bytes) = 0;
};

} // namespace rb
