#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace rb {

// What the Lua-side debugger sees of a client value. C++ has no run-time reflection, so each inspectable type
// describes itself as one of these; the shapes are the ones the debugger tells apart.
struct DebugValue {
    enum class Shape {
        Null,      // nothing there
        Simple,    // a number, a flag, a character or a string
        Enum,      // an enumeration value
        Sequence,  // an array or a list: elements by index
        Unindexed, // a collection that has a count but cannot be indexed: nothing to list
        Table,     // keys and values
        Object,    // public properties, then public fields
    };

    // Out of line, after the struct: made inside it, they would need the pairs of DebugValue it holds while
    // DebugValue is not whole yet, which clang refuses.
    DebugValue();
    DebugValue(const DebugValue& other);
    DebugValue(DebugValue&& other) noexcept;
    DebugValue& operator=(const DebugValue& other);
    DebugValue& operator=(DebugValue&& other) noexcept;
    ~DebugValue();

    Shape shape = Shape::Null;
    // As the debugger names types: "int", "uint", "long", "float", "bool", "string", "PawnProperty", ...
    std::string typeName;
    // Simple and Enum: the value as text; otherwise the type name.
    std::string text;
    std::vector<DebugValue> elements;
    std::vector<std::pair<DebugValue, DebugValue>> entries;
    std::vector<std::pair<std::string, DebugValue>> properties;
    std::vector<std::pair<std::string, DebugValue>> fields;

    static DebugValue Of(bool value);
    static DebugValue Of(std::int32_t value);
    static DebugValue Of(std::uint32_t value);
    static DebugValue Of(std::int64_t value);
    static DebugValue Of(std::uint64_t value);
    static DebugValue Of(float value);
    static DebugValue Of(double value);
    static DebugValue Of(const std::string& value);
    static DebugValue Of(const char* value);
    static DebugValue OfEnum(std::string typeName, std::string valueName);
    static DebugValue OfObject(std::string typeName);
    static DebugValue OfSequence(std::string typeName, std::vector<DebugValue> elements);
    // A protocol message: its fields in schema order, nested messages and repeated fields opened too.
    static DebugValue OfMessage(const google::protobuf::Message& message);

    template <typename T>
    static DebugValue OfSequence(std::string typeName, const std::vector<T>& values);
};

inline DebugValue::DebugValue() = default;
inline DebugValue::DebugValue(const DebugValue& other) = default;
inline DebugValue::DebugValue(DebugValue&& other) noexcept = default;
inline DebugValue& DebugValue::operator=(const DebugValue& other) = default;
inline DebugValue& DebugValue::operator=(DebugValue&& other) noexcept = default;
inline DebugValue::~DebugValue() = default;

inline DebugValue DebugValue::Of(const char* value) {
    return Of(std::string(value));
}

template <typename T>
DebugValue DebugValue::OfSequence(std::string typeName, const std::vector<T>& values) {
    std::vector<DebugValue> elements;
    for (const T& value : values) {
        elements.push_back(Of(value));
    }
    return OfSequence(std::move(typeName), std::move(elements));
}

} // namespace rb
