#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace rb {

// A value read from a property blob, or the value of a property field. The alternatives are the kinds of
// value the blob's type names produce ("int8" and "uint8" give an unsigned byte, "int16" a signed 32-bit
// value, "uint16" an unsigned 32-bit one) and the kinds of field the property classes declare.
using PropertyValue =
    std::variant<bool, std::uint8_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, std::string>;

class BaseProperty;

// One public field of a property class, addressed by the blob through its exact name.
struct PropertyField {
    std::string_view Name;
    // The PropertyValue alternative the field holds.
    std::size_t Kind;
    std::function<PropertyValue(const BaseProperty&)> Get;
    std::function<void(BaseProperty&, const PropertyValue&)> Set;
};

using PropertyFieldTable = std::vector<PropertyField>;

// Field name, new value, previous value.
using PropertyChangeCallback =
    std::function<void(const std::string& fieldName, const PropertyValue& value, const PropertyValue& changeValue)>;

class BaseProperty {
public:
    virtual ~BaseProperty() = default;

    // Applies num records of data to the fields of childType.
    void UpdateData(std::uint32_t num, std::string_view data, const PropertyFieldTable& childType);

    void RegisterChangeCallback(PropertyChangeCallback func) { changeCallback = std::move(func); }
    void UnRegisterChangeCallback() { changeCallback = nullptr; }
    void DoCallback(const std::string& fieldName, const PropertyValue& value, const PropertyValue& changeValue);
    // Assigns one record's value, converted to the field's kind, and reports the change.
    void UpdateFieldValue(const PropertyField& field, const PropertyValue& value);

    // The value converted to a field of the given kind, or none when that kind does not accept it.
    static std::optional<PropertyValue> Convert(const PropertyValue& value, std::size_t fieldKind);
    static std::string_view KindName(std::size_t kind);

    template <class Owner, class T>
    static PropertyField Field(std::string_view name, T Owner::*member);

protected:
    PropertyChangeCallback changeCallback;
};

template <class T, std::size_t I = 0>
constexpr std::size_t PropertyKindOf() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, PropertyValue>, T>) {
        return I;
    } else {
        return PropertyKindOf<T, I + 1>();
    }
}

template <class Owner, class T>
PropertyField BaseProperty::Field(std::string_view name, T Owner::*member) {
    return {name, PropertyKindOf<T>(),
            [member](const BaseProperty& owner) { return PropertyValue(static_cast<const Owner&>(owner).*member); },
            [member](BaseProperty& owner, const PropertyValue& value) {
                static_cast<Owner&>(owner).*member = std::get<T>(value);
            }};
}

} // namespace rb
