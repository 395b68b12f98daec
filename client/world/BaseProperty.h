#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "world/PropertyParser.h"

namespace rb {

// A value read from a property blob, or the value of a property field. The alternatives are the kinds of
// value the blob's type names produce ("int8" and "uint8" give an unsigned byte, "int16" a signed 32-bit
// value, "uint16" an unsigned 32-bit one) and the kinds of field the property classes declare.
using PropertyValue =
    std::variant<bool, std::uint8_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, std::string>;

class BaseProperty;

// One public field of a property class, addressed by the blob through its exact name.
struct PropertyField {
    // Owned, so that each change callback is handed the name without building a string for it.
    std::string Name;
    // The PropertyValue alternative the field holds.
    std::size_t Kind;
    // Stores a value of the field's kind and answers the value it replaced. A plain function made for the field:
    // it runs for every record, where a type-erased getter and setter cost more than the rest of the record.
    PropertyValue (*Exchange)(BaseProperty& owner, const PropertyValue& value);
    // Reads a value of the field's own kind from the blob straight into the field, with no PropertyValue made:
    // the path of a record nobody listens to.
    void (*Read)(BaseProperty& owner, PropertyParser& parser);
    // The bytes a record of this field starts with when it carries the field's own kind: the name and the type name,
    // each after its 2-byte length. A record that starts so needs no name or type lookup.
    std::string Head;
};

// The blob's type name of the values of a field kind.
std::string_view PropertyTypeNameOf(std::size_t kind);
// A record's head: the field's name and the type name, each after its 2-byte length.
std::string PropertyRecordHead(std::string_view name, std::string_view typeName);

using PropertyFieldTable = std::vector<PropertyField>;

// Field name, new value, previous value.
using PropertyChangeCallback =
    std::function<void(const std::string& fieldName, const PropertyValue& value, const PropertyValue& changeValue)>;

class BaseProperty {
public:
    virtual ~BaseProperty() = default;

    // Applies num records of data to the fields of childType.
    void UpdateData(std::uint32_t num, std::string_view data, const PropertyFieldTable& childType);

    // Called for every accepted record.
    void RegisterChangeCallback(PropertyChangeCallback func) {
        changeCallback = std::move(func);
        m_Watched.clear();
        m_bWatchAll = true;
        m_WatchTable = nullptr;
    }
    // Called only for the records of these fields: the others store their values without building any for it.
    void RegisterChangeCallback(PropertyChangeCallback func, std::vector<std::string> fields) {
        changeCallback = std::move(func);
        m_Watched = std::move(fields);
        m_bWatchAll = false;
        m_WatchTable = nullptr;
    }
    void UnRegisterChangeCallback() { changeCallback = nullptr; }
    void DoCallback(const std::string& fieldName, const PropertyValue& value, const PropertyValue& changeValue);
    // Assigns one record's value, converted to the field's kind, and reports the change when `bReport`.
    void UpdateFieldValue(const PropertyField& field, const PropertyValue& value, bool bReport = true);

    // The value converted to a field of the given kind, or none when that kind does not accept it.
    static std::optional<PropertyValue> Convert(const PropertyValue& value, std::size_t fieldKind);
    static std::string_view KindName(std::size_t kind);

    // The table entry of a public field: Field<&PawnProperty::Money>("Money").
    template <auto Member>
    static PropertyField Field(std::string_view name);

protected:
    PropertyChangeCallback changeCallback;

private:
    // Stores a value of the field's own kind and reports the change.
    void Assign(const PropertyField& field, const PropertyValue& value, bool bReport);
    // The fields of `table` the callback listens to, a bit each (fields past 64 are always heard); worked out once
    // per table.
    std::uint64_t WatchMask(const PropertyFieldTable& table);

    std::vector<std::string> m_Watched;
    bool m_bWatchAll = true;
    // The table the mask below was worked out for; one bit per field, fields past 64 always watched.
    const PropertyFieldTable* m_WatchTable = nullptr;
    std::uint64_t m_WatchMask = 0;
};

template <class T, std::size_t I = 0>
constexpr std::size_t PropertyKindOf() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, PropertyValue>, T>) {
        return I;
    } else {
        return PropertyKindOf<T, I + 1>();
    }
}

template <class Member>
struct PropertyMemberOf;
template <class Owner, class T>
struct PropertyMemberOf<T Owner::*> {
    using OwnerType = Owner;
    using ValueType = T;
};

template <auto Member>
PropertyField BaseProperty::Field(std::string_view name) {
    using Owner = typename PropertyMemberOf<decltype(Member)>::OwnerType;
    using T = typename PropertyMemberOf<decltype(Member)>::ValueType;
    return {std::string(name), PropertyKindOf<T>(),
            [](BaseProperty& owner, const PropertyValue& value) {
                T& field = static_cast<Owner&>(owner).*Member;
                PropertyValue previous(std::in_place_type<T>, field);
                field = std::get<T>(value);
                return previous;
            },
            [](BaseProperty& owner, PropertyParser& parser) {
                PropertyParser::ReadInto(parser, static_cast<Owner&>(owner).*Member);
            },
            PropertyRecordHead(name, PropertyTypeNameOf(PropertyKindOf<T>()))};
}

} // namespace rb
