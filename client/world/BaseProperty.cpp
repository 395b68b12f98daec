#include "world/BaseProperty.h"

#include <fmt/format.h>

#include <cstring>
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

// The helpers always inlined run for every record: inlined, the parser's cursor stays in a register for the
// whole blob.

// Equal names, compared a word at a time: a name is a few bytes, where a library compare costs a call.
[[gnu::always_inline]] inline bool SameName(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    const auto word = [](std::string_view text, std::size_t at) {
        std::uint64_t value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    const auto half = [](std::string_view text, std::size_t at) {
        std::uint32_t value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 < n; at += 8) {
            if (word(a, at) != word(b, at)) {
                return false;
            }
        }
        // The last word may overlap the one before it.
        return word(a, n - 8) == word(b, n - 8);
    }
    if (n >= 4) {
        return half(a, 0) == half(b, 0) && half(a, n - 4) == half(b, n - 4);
    }
    for (std::size_t at = 0; at < n; ++at) {
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}

// The blob's type names. The 16-bit names carry 4 value bytes on the wire, and "int8" is not sign-extended.
enum class TypeName { Bool, UInt8, Int8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float32, String, None };

[[gnu::always_inline]] inline TypeName FindTypeName(std::string_view name) {
    using namespace std::string_view_literals;
    switch (name.size()) {
    case 4:
        return SameName(name, "bool"sv) ? TypeName::Bool : SameName(name, "int8"sv) ? TypeName::Int8 : TypeName::None;
    case 5:
        return SameName(name, "int32"sv)   ? TypeName::Int32
               : SameName(name, "int64"sv) ? TypeName::Int64
               : SameName(name, "uint8"sv) ? TypeName::UInt8
               : SameName(name, "int16"sv) ? TypeName::Int16
                                           : TypeName::None;
    case 6:
        return SameName(name, "uint32"sv)   ? TypeName::UInt32
               : SameName(name, "string"sv) ? TypeName::String
               : SameName(name, "uint64"sv) ? TypeName::UInt64
               : SameName(name, "uint16"sv) ? TypeName::UInt16
                                            : TypeName::None;
    case 7:
        return SameName(name, "float32"sv) ? TypeName::Float32 : TypeName::None;
    default:
        return TypeName::None;
    }
}

// The field kind a type name's value reads as.
[[gnu::always_inline]] inline std::size_t KindOf(TypeName type) {
    switch (type) {
    case TypeName::Bool:
        return PropertyKindOf<bool>();
    case TypeName::UInt8:
    case TypeName::Int8:
        return kUInt8;
    case TypeName::Int16:
    case TypeName::Int32:
        return kInt32;
    case TypeName::UInt16:
    case TypeName::UInt32:
        return kUInt32;
    case TypeName::Int64:
        return kInt64;
    case TypeName::UInt64:
        return kUInt64;
    case TypeName::Float32:
        return kFloat;
    case TypeName::String:
    case TypeName::None:
        break;
    }
    return PropertyKindOf<std::string>();
}

// The type name a field kind's own values come as.
TypeName TypeNameOf(std::size_t kind) {
    constexpr TypeName names[] = {TypeName::Bool,  TypeName::UInt8,  TypeName::Int32,   TypeName::UInt32,
                                  TypeName::Int64, TypeName::UInt64, TypeName::Float32, TypeName::String};
    return kind < std::size(names) ? names[kind] : TypeName::None;
}

// Whether a watch mask hears the field at `index`.
[[gnu::always_inline]] inline bool Heard(std::uint64_t mask, std::size_t index) {
    return index >= 64 || (mask >> index & 1) != 0;
}

[[gnu::always_inline]] inline PropertyValue ReadValue(PropertyParser& parser, TypeName type) {
    switch (type) {
    case TypeName::Bool:
        return parser.ReadBool();
    case TypeName::UInt8:
    case TypeName::Int8:
        return parser.ReadUInt8();
    case TypeName::Int16:
    case TypeName::Int32:
        return parser.ReadInt32();
    case TypeName::UInt16:
    case TypeName::UInt32:
        return parser.ReadUInt32();
    case TypeName::Int64:
        return static_cast<std::int64_t>(parser.ReadUInt64());
    case TypeName::UInt64:
        return parser.ReadUInt64();
    case TypeName::Float32:
        return parser.ReadFloat32();
    case TypeName::String:
    case TypeName::None:
        break;
    }
    return parser.ReadStr();
}

// Blobs name their records in the same order each time, so the field after the last one found is tried first.
[[gnu::always_inline]] inline const PropertyField* FindField(const PropertyField* fields, std::size_t count,
                                                             std::string_view name, std::size_t& next) {
    for (std::size_t tried = 0, at = next; tried < count; ++tried) {
        if (SameName(fields[at].Name, name)) {
            next = at + 1 == count ? 0 : at + 1;
            return &fields[at];
        }
        at = at + 1 == count ? 0 : at + 1;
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

std::string_view PropertyTypeNameOf(std::size_t kind) {
    constexpr std::string_view names[] = {"bool", "uint8", "int32", "uint32", "int64", "uint64", "float32", "string"};
    return kind < std::size(names) ? names[kind] : std::string_view();
}

std::string PropertyRecordHead(std::string_view name, std::string_view typeName) {
    std::string head;
    for (const std::string_view part : {name, typeName}) {
        head += static_cast<char>(part.size() & 0xff);
        head += static_cast<char>(part.size() >> 8);
        head += part;
    }
    return head;
}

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
    std::size_t nextField = 0;
    // Taken once: read through the vector, they would be read again after every callback.
    const PropertyField* const fields = childType.data();
    const std::size_t fieldCount = childType.size();
    // Taken once too: a callback set or removed by a callback takes effect with the next blob.
    const std::uint64_t watched = WatchMask(childType);
    for (std::uint32_t i = 0; i < num; ++i) {
        // Num comes from the peer; once the data is used up the remaining records cannot exist, and reading
        // them as empty names up to a count near 2^32 would stall the main thread.
        if (parser.Exhausted()) {
            engine::Log::Error(
                fmt::format("property blob ended after {} of {} records: {} records missing", i, num, num - i));
            return;
        }
        // The record the blob's order makes likely, when it carries the field's own kind.
        if (fieldCount != 0 && SameName(parser.Peek(fields[nextField].Head.size()), fields[nextField].Head))
            [[likely]] {
            const PropertyField& expected = fields[nextField];
            parser.Skip(expected.Head.size());
            const std::size_t index = nextField;
            nextField = nextField + 1 == fieldCount ? 0 : nextField + 1;
            if (!Heard(watched, index)) [[likely]] {
                expected.Read(*this, parser);
            } else {
                Assign(expected, ReadValue(parser, TypeNameOf(expected.Kind)), true);
            }
            continue;
        }
        const std::string_view fieldName = parser.ReadStrView(fieldSpill);
        const std::string_view typeName = parser.ReadStrView(typeSpill);
        const PropertyField* field = FindField(fields, fieldCount, fieldName, nextField);
        const TypeName type = FindTypeName(typeName);
        if (field == nullptr) {
            if (type == TypeName::String) {
                parser.ReadStrView(typeSpill);
            } else if (type != TypeName::None) {
                ReadValue(parser, type);
            }
            engine::Log::Error("don't exist field " + engine::Log::Printable(fieldName));
            continue;
        }
        if (type == TypeName::None) {
            // The value's size cannot be told, so the next record is read from right after the type name.
            engine::Log::Error(fmt::format("don't exist type name {}, propName:{}", engine::Log::Printable(typeName),
                                           engine::Log::Printable(fieldName)));
            continue;
        }
        const bool bReport = Heard(watched, static_cast<std::size_t>(field - fields));
        // Most records carry the field's own kind, and most fields have no listener: read into the field itself.
        if (KindOf(type) == field->Kind) [[likely]] {
            if (!bReport) [[likely]] {
                field->Read(*this, parser);
            } else {
                Assign(*field, ReadValue(parser, type), true);
            }
            continue;
        }
        UpdateFieldValue(*field, ReadValue(parser, type), bReport);
    }
}

std::uint64_t BaseProperty::WatchMask(const PropertyFieldTable& table) {
    if (!changeCallback) {
        return 0;
    }
    if (m_bWatchAll) {
        return ~std::uint64_t{0};
    }
    if (m_WatchTable != &table) {
        m_WatchTable = &table;
        m_WatchMask = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            for (const std::string& name : m_Watched) {
                if (name == table[i].Name) {
                    m_WatchMask |= i < 64 ? std::uint64_t{1} << i : 0;
                }
            }
        }
    }
    return m_WatchMask;
}

void BaseProperty::Assign(const PropertyField& field, const PropertyValue& value, bool bReport) {
    const PropertyValue previous = field.Exchange(*this, value);
    if (!bReport) {
        return;
    }
    try {
        DoCallback(field.Name, value, previous);
    } catch (const std::exception& e) {
        engine::Log::Warning(field.Name + ":" + e.what());
    }
}

void BaseProperty::UpdateFieldValue(const PropertyField& field, const PropertyValue& value, bool bReport) {
    if (value.index() == field.Kind) {
        Assign(field, value, bReport);
        return;
    }
    const auto converted = Convert(value, field.Kind);
    if (!converted) {
        engine::Log::Warning(fmt::format("{}:cannot assign {} to a {} field", field.Name, KindName(value.index()),
                                         KindName(field.Kind)));
        return;
    }
    Assign(field, *converted, bReport);
}

void BaseProperty::DoCallback(const std::string& fieldName, const PropertyValue& value,
                              const PropertyValue& changeValue) {
    if (changeCallback) {
        changeCallback(fieldName, value, changeValue);
    }
}

} // namespace rb
