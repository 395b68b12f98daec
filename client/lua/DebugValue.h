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

    // Provided out of line: whether an implicit one could be made depends on the members, which hold
    // DebugValues themselves, and clang 14 gives up on that cycle.
    DebugValue();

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

// Defined outside the struct: inside it the type is incomplete, and clang then cannot make its values.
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
