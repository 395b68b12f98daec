#include "world/BaseProperty.h"

#include <fmt/format.h>

#include <exception>
#include <initializer_list>

#include "engine/Log.h"
#include "world/PropertyParser.h"

namespace rb {

namespace {

constexpr std::size_t kUInt8 = PropertyKindOf<std::uint8_t>();
constexpr std::size_t kInt32 = PropertyKindOf<std::int32_t>();
constexpr std::size_t kUInt32 = PropertyKindOf<std::uint32_t>();
constexpr std::size_t kInt64 = PropertyKindOf<std::int64_t>();
constexpr std::size_t kUInt64 = PropertyKindOf<std::uint64_t>();
constexpr std::size_t kFloat = PropertyKindOf<float>();

using Reader = PropertyValue (*)(PropertyParser&);

struct TypeName {
    std::string_view Name;
    Reader Read;
};

// The blob's type names. The 16-bit names carry 4 value bytes on the wire, and "int8" is not sign-extended.
constexpr TypeName kTypeNames[] = {
    {"bool", [](PropertyParser& p) { return PropertyValue(p.ReadBool()); }},
    {"uint8", [](PropertyParser& p) { return PropertyValue(p.ReadUInt8()); }},
    {"int8", [](PropertyParser& p) { return PropertyValue(p.ReadUInt8()); }},
    {"int16", [](PropertyParser& p) { return PropertyValue(p.ReadInt32()); }},
    {"uint16", [](PropertyParser& p) { return PropertyValue(p.ReadUInt32()); }},
    {"int32", [](PropertyParser& p) { return PropertyValue(p.ReadInt32()); }},
    {"uint32", [](PropertyParser& p) { return PropertyValue(p.ReadUInt32()); }},
    {"int64", [](PropertyParser& p) { return PropertyValue(static_cast<std::int64_t>(p.ReadUInt64())); }},
    {"uint64", [](PropertyParser& p) { return PropertyValue(p.ReadUInt64()); }},
    {"float32", [](PropertyParser& p) { return PropertyValue(p.ReadFloat32()); }},
    {"string", [](PropertyParser& p) { return PropertyValue(p.ReadStr()); }},
};

const TypeName* FindTypeName(std::string_view name) {
    for (const auto& type : kTypeNames) {
        if (type.Name == name) {
            return &type;
        }
    }
    return nullptr;
}

const PropertyField* FindField(const PropertyFieldTable& table, std::string_view name) {
    for (const auto& field : table) {
        if (field.Name == name) {
            return &field;
        }
    }
    return nullptr;
}

bool Accepts(std::size_t valueKind, std::size_t fieldKind) {
    auto among = [fieldKind](std::initializer_list<std::size_t> kinds) {
        for (auto kind : kinds) {
            if (kind == fieldKind) {
                return true;
            }
        }
        return false;
    };
    if (valueKind == fieldKind) {
        return true;
    }
    switch (valueKind) {
    case kUInt8:
        return among({kInt32, kUInt32, kInt64, kUInt64, kFloat});
    case kInt32:
        return among({kInt64, kFloat});
    case kUInt32:
        return among({kInt64, kUInt64, kFloat});
    case kInt64:
    case kUInt64:
        return fieldKind == kFloat;
    default:
        return false;
    }
}

template <class T>
PropertyValue As(const PropertyValue& value) {
    return std::visit(
        [](const auto& v) -> PropertyValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<V>) {
                return static_cast<T>(v);
            } else {
                return T{};
            }
        },
        value);
}

} // namespace

std::string_view BaseProperty::KindName(std::size_t kind) {
    constexpr std::string_view names[] = {"bool", "uint8", "int32", "uint32", "int64", "uint64", "float", "string"};
    return kind < std::size(names) ? names[kind] : "unknown";
}

std::optional<PropertyValue> BaseProperty::Convert(const PropertyValue& value, std::size_t fieldKind) {
    if (!Accepts(value.index(), fieldKind)) {
        return std::nullopt;
    }
    if (value.index() == fieldKind) {
        return value;
    }
    switch (fieldKind) {
    case kInt32:
        return As<std::int32_t>(value);
    case kUInt32:
        return As<std::uint32_t>(value);
    case kInt64:
        return As<std::int64_t>(value);
    case kUInt64:
        return As<std::uint64_t>(value);
    case kFloat:
        return As<float>(value);
    default:
        return std::nullopt;
    }
}

void BaseProperty::UpdateData(std::uint32_t num, std::string_view data, const PropertyFieldTable& childType) {
    PropertyParser parser(data);
    // Names are looked up in place: copying two strings a record was most of the parser's time.
    std::string fieldSpill;
    std::string typeSpill;
    for (std::uint32_t i = 0; i < num; ++i) {
        // Num comes from the peer; once the data is used up the remaining records cannot exist, and reading
        // them as empty names up to a count near 2^32 would stall the main thread.
        if (parser.Exhausted()) {
            engine::Log::Error(
                fmt::format("property blob ended after {} of {} records: {} records missing", i, num, num - i));
            return;
        }
        const std::string_view fieldName = parser.ReadStrView(fieldSpill);
        const std::string_view typeName = parser.ReadStrView(typeSpill);
        const PropertyField* field = FindField(childType, fieldName);
        const TypeName* type = FindTypeName(typeName);
        if (field == nullptr) {
            if (type != nullptr) {
                type->Read(parser);
            }
            engine::Log::Error("don't exist field " + engine::Log::Printable(fieldName));
            continue;
        }
        if (type == nullptr) {
            // The value's size cannot be told, so the next record is read from right after the type name.
            engine::Log::Error(fmt::format("don't exist type name {}, propName:{}", engine::Log::Printable(typeName),
                                           engine::Log::Printable(fieldName)));
            continue;
        }
        UpdateFieldValue(*field, type->Read(parser));
    }
}

void BaseProperty::UpdateFieldValue(const PropertyField& field, const PropertyValue& value) {
    const std::string name(field.Name);
    const PropertyValue previous = field.Get(*this);
    const auto converted = Convert(value, field.Kind);
    if (!converted) {
        engine::Log::Warning(
            fmt::format("{}:cannot assign {} to a {} field", name, KindName(value.index()), KindName(field.Kind)));
        return;
    }
    field.Set(*this, *converted);
    try {
        DoCallback(name, *converted, previous);
    } catch (const std::exception& e) {
        engine::Log::Warning(name + ":" + e.what());
    }
}

void BaseProperty::DoCallback(const std::string& fieldName, const PropertyValue& value,
                              const PropertyValue& changeValue) {
    if (changeCallback) {
        changeCallback(fieldName, value, changeValue);
    }
}

} // namespace rb
