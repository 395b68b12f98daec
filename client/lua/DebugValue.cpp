/*
 * Turns values, and whole protobuf messages, into a tree of typed, printable nodes. OfMessage
 * walks a message's fields through reflection and FieldValue converts each one, calling OfMessage
 * again for nested messages. Scalars end as leaves with text, while objects carry named fields and
 * sequences carry elements.
 */
#include "lua/DebugValue.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "shell/TextFormat.h"

namespace rb {

namespace {

DebugValue Simple(const char* typeName, std::string text) {
    DebugValue value;
    value.shape = DebugValue::Shape::Simple;
    value.typeName = typeName;
    value.text = std::move(text);
    return value;
}

using google::protobuf::FieldDescriptor;

// The index matters just for repeated fields; for a singular field it is ignored.
DebugValue FieldValue(const google::protobuf::Message& message, const FieldDescriptor* field, int index) {
    const google::protobuf::Reflection* reflection = message.GetReflection();
    // Reflection has separate getters for singular and repeated fields, and using the wrong one is
    // a fatal error in protobuf, so each case below chooses by this flag.
    const bool repeated = field->is_repeated();
    switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return DebugValue::Of(repeated ? reflection->GetRepeatedInt32(message, field, index)
                                       : reflection->GetInt32(message, field));
    case FieldDescriptor::CPPTYPE_INT64:
        return DebugValue::Of(repeated ? reflection->GetRepeatedInt64(message, field, index)
                                       : reflection->GetInt64(message, field));
    case FieldDescriptor::CPPTYPE_UINT32:
        return DebugValue::Of(repeated ? reflection->GetRepeatedUInt32(message, field, index)
                                       : reflection->GetUInt32(message, field));
    case FieldDescriptor::CPPTYPE_UINT64:
        return DebugValue::Of(repeated ? reflection->GetRepeatedUInt64(message, field, index)
                                       : reflection->GetUInt64(message, field));
    case FieldDescriptor::CPPTYPE_FLOAT:
        return DebugValue::Of(repeated ? reflection->GetRepeatedFloat(message, field, index)
                                       : reflection->GetFloat(message, field));
    case FieldDescriptor::CPPTYPE_DOUBLE:
        return DebugValue::Of(repeated ? reflection->GetRepeatedDouble(message, field, index)
                                       : reflection->GetDouble(message, field));
    case FieldDescriptor::CPPTYPE_BOOL:
        return DebugValue::Of(repeated ? reflection->GetRepeatedBool(message, field, index)
                                       : reflection->GetBool(message, field));
    case FieldDescriptor::CPPTYPE_STRING:
        return DebugValue::Of(repeated ? reflection->GetRepeatedString(message, field, index)
                                       : reflection->GetString(message, field));
    case FieldDescriptor::CPPTYPE_ENUM: {
        const google::protobuf::EnumValueDescriptor* value =
            repeated ? reflection->GetRepeatedEnum(message, field, index) : reflection->GetEnum(message, field);
        return DebugValue::OfEnum(field->enum_type()->name(), value->name());
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
        // An unset submessage becomes a default node. Reading it would return the type's default
        // instance, and a message type that contains itself would then recurse without end.
        if (!repeated && !reflection->HasField(message, field)) {
            return DebugValue{};
        }
        return DebugValue::OfMessage(repeated ? reflection->GetRepeatedMessage(message, field, index)
                                              : reflection->GetMessage(message, field));
    }
    // Reached just for a field type that none of the cases handles.
    return DebugValue{};
}

} // namespace

DebugValue DebugValue::OfMessage(const google::protobuf::Message& message) {
    const google::protobuf::Descriptor* descriptor = message.GetDescriptor();
    DebugValue value = OfObject(descriptor->name());
    // Fields are visited in declaration order, and unset ones are included: an unset int32 without
    // a declared default appears as 0.
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (!field->is_repeated()) {
            value.fields.emplace_back(field->name(), FieldValue(message, field, 0));
            continue;
        }
        std::vector<DebugValue> elements;
        for (int index = 0; index < message.GetReflection()->FieldSize(message, field); ++index) {
            elements.push_back(FieldValue(message, field, index));
        }
        // A filled list is named after its first element, an empty one after the protobuf type. An
        // int32 field therefore reads "int[]" with elements and "int32[]" without. The name must
        // be built before the elements are moved on the next line.
        std::string typeName = (elements.empty() ? std::string(field->type_name()) : elements[0].typeName) + "[]";
        value.fields.emplace_back(field->name(), OfSequence(std::move(typeName), std::move(elements)));
    }
    return value;
}

DebugValue DebugValue::Of(bool value) {
    // The text is capitalised, unlike the lower-case words that std::boolalpha would give.
    return Simple("bool", value ? "True" : "False");
}

DebugValue DebugValue::Of(std::int32_t value) {
    return Simple("int", std::to_string(value));
}

DebugValue DebugValue::Of(std::uint32_t value) {
    return Simple("uint", std::to_string(value));
}

DebugValue DebugValue::Of(std::int64_t value) {
    return Simple("long", std::to_string(value));
}

DebugValue DebugValue::Of(std::uint64_t value) {
    return Simple("ulong", std::to_string(value));
}

DebugValue DebugValue::Of(float value) {
    return Simple("float", TextFormat::Float(value));
}

DebugValue DebugValue::Of(double value) {
    return Simple("double", TextFormat::Float(value));
}

DebugValue DebugValue::Of(const std::string& value) {
    return Simple("string", value);
}

DebugValue DebugValue::OfEnum(std::string typeName, std::string valueName) {
    // An enum keeps its type in typeName and the name of its value in text, so the number itself
    // is not stored.
    DebugValue value;
    value.shape = Shape::Enum;
    value.typeName = std::move(typeName);
    value.text = std::move(valueName);
    return value;
}

DebugValue DebugValue::OfObject(std::string typeName) {
    DebugValue value;
    value.shape = Shape::Object;
    // An object has no text of its own and shows its type name. The copy must come before the move
    // on the next line, which leaves typeName unspecified.
    value.text = typeName;
    value.typeName = std::move(typeName);
    return value;
}

DebugValue DebugValue::OfSequence(std::string typeName, std::vector<DebugValue> elements) {
    DebugValue value;
    value.shape = Shape::Sequence;
    // As in OfObject, the type name is copied before it is moved.
    value.text = typeName;
    value.typeName = std::move(typeName);
    value.elements = std::move(elements);
    return value;
}

} // namespace rb
