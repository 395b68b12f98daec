#include "diag/FrameDecoder.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <memory>

#include "Wire.h"
#include "net/MsgDef.h"
#include "net/SecretName.h"

namespace rb {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// A line of the overlay holds about this much; a longer text or byte string is cut.
constexpr std::size_t kMaxTextBytes = 48;
// 24 bytes print as 71 characters: two digits each and 23 spaces between them.
constexpr std::size_t kHexBytes = 24;

// Cut at a character boundary: the overlay's font draws UTF-8 and a half character would break the line.
std::string Shortened(const std::string& text) {
    if (text.size() <= kMaxTextBytes) {
        return text;
    }
    // text[end] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut lies inside a character and moves back. With a three-byte character at bytes 46 to 48,
    // end goes from 48 to 46 and the whole character is dropped.
    std::size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + fmt::format("… ({} bytes)", text.size());
}

// The index counts only for a repeated field. Protobuf has separate getters for single and
// repeated fields and treats the wrong kind as a fatal usage error, hence the choice before the
// calls.
std::string ScalarText(const Message& message, const Reflection& reflection, const FieldDescriptor& field, int index) {
    const bool bRepeated = field.is_repeated();
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        return std::to_string(bRepeated ? reflection.GetRepeatedInt32(message, &field, index)
                                        : reflection.GetInt32(message, &field));
    case FieldDescriptor::CPPTYPE_INT64:
        return std::to_string(bRepeated ? reflection.GetRepeatedInt64(message, &field, index)
                                        : reflection.GetInt64(message, &field));
    case FieldDescriptor::CPPTYPE_UINT32:
        return std::to_string(bRepeated ? reflection.GetRepeatedUInt32(message, &field, index)
                                        : reflection.GetUInt32(message, &field));
    case FieldDescriptor::CPPTYPE_UINT64:
        return std::to_string(bRepeated ? reflection.GetRepeatedUInt64(message, &field, index)
                                        : reflection.GetUInt64(message, &field));
    case FieldDescriptor::CPPTYPE_DOUBLE:
        return fmt::format("{}", bRepeated ? reflection.GetRepeatedDouble(message, &field, index)
                                           : reflection.GetDouble(message, &field));
    case FieldDescriptor::CPPTYPE_FLOAT:
        return fmt::format("{}", bRepeated ? reflection.GetRepeatedFloat(message, &field, index)
                                           : reflection.GetFloat(message, &field));
    case FieldDescriptor::CPPTYPE_BOOL:
        return (bRepeated ? reflection.GetRepeatedBool(message, &field, index) : reflection.GetBool(message, &field))
                   ? "true"
                   : "false";
    case FieldDescriptor::CPPTYPE_ENUM: {
        const int value = bRepeated ? reflection.GetRepeatedEnumValue(message, &field, index)
                                    : reflection.GetEnumValue(message, &field);
        // An open enum can carry a number that this schema has no name for; the lookup then gives
        // null and the number itself is shown.
        const auto* named = field.enum_type()->FindValueByNumber(value);
        return named != nullptr ? named->name() : std::to_string(value);
    }
    case FieldDescriptor::CPPTYPE_STRING: {
        const std::string text =
            bRepeated ? reflection.GetRepeatedString(message, &field, index) : reflection.GetString(message, &field);
        // The login token and the debug-command token grant a session: an overlay or a screenshot must not
        // show them.
        if (IsSecretName(field.name())) {
            // This return must stay ahead of the two below, which print the content. The size
            // still tells an empty value from a filled one.
            return fmt::format("({} bytes, a secret, not shown)", text.size());
        }
        // Protobuf gives string and bytes fields the same C++ type. Bytes need not be valid UTF-8,
        // so they go out as hex.
        if (field.type() == FieldDescriptor::TYPE_BYTES) {
            return fmt::format("{} bytes: {}", text.size(), FrameDecoder::Hex(text));
        }
        return "\"" + Shortened(text) + "\"";
    }
    // AppendFields recurses into messages itself and does not call this for them; the case
    // completes the switch.
    case FieldDescriptor::CPPTYPE_MESSAGE:
        break;
    }
    return {};
}

void AppendFields(const Message& message, const std::string& indent, std::vector<std::string>& lines) {
    const Reflection& reflection = *message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // ListFields gives only what is set, ordered by field number. An empty repeated field, or a
    // field without presence that holds its default, gets no line.
    reflection.ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        const int count = field->is_repeated() ? reflection.FieldSize(message, field) : 1;
        for (int i = 0; i < count; ++i) {
            const std::string name = field->is_repeated() ? fmt::format("{}[{}]", field->name(), i) : field->name();
            if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
                lines.push_back(indent + name + ": " + ScalarText(message, reflection, *field, i));
                continue;
            }
            const Message& inner = field->is_repeated() ? reflection.GetRepeatedMessage(message, field, i)
                                                        : reflection.GetMessage(message, field);
            const std::size_t before = lines.size();
            lines.push_back(indent + name + ":");
            AppendFields(inner, indent + "  ", lines);
            // No line after the heading means that the nested message has nothing set. The heading
            // is then still the last line, and "pos:" becomes "pos: {}".
            if (lines.size() == before + 1) {
                lines.back() += " {}";
            }
        }
    }
    // A newer schema's fields, or a peer writing what this one does not know: shown, not silently dropped.
    const int unknown = reflection.GetUnknownFields(message).field_count();
    // The count covers this message alone; a nested one reports its own at its deeper indent. It
    // counts occurrences, so one unknown field number met three times can count as 3.
    if (unknown > 0) {
        lines.push_back(indent + fmt::format("({} fields the schema does not name)", unknown));
    }
}

} // namespace

int FrameDecoder::MessageId(std::string_view frame) {
    if (frame.size() < Wire::BodyOffset) {
        return NoMessageId;
    }
    return Wire::ReadId(frame.data() + Wire::HeadLength);
}

std::string FrameDecoder::MessageName(std::string_view frame) {
    const int id = MessageId(frame);
    if (id == NoMessageId) {
        return "bad frame";
    }
    const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(id);
    return type != nullptr ? MsgDef::MessageName(*type) : "message " + std::to_string(id);
}

FrameDecoder::Decoded FrameDecoder::Decode(std::string_view frame) {
    Decoded decoded;
    decoded.MessageId = MessageId(frame);
    decoded.Name = MessageName(frame);
    if (decoded.MessageId == NoMessageId) {
        decoded.Lines = {fmt::format("{} bytes hold no message id", frame.size()), Hex(frame)};
        return decoded;
    }
    const std::string_view body = frame.substr(Wire::BodyOffset);
    const std::uint32_t length = Wire::ReadLength(frame.data());
    if (length != frame.size() - Wire::HeadLength) {
        decoded.Lines.push_back(fmt::format("length field {} does not match the {} bytes after the head", length,
                                            frame.size() - Wire::HeadLength));
    }
    const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(decoded.MessageId);
    if (type == nullptr) {
        decoded.Lines.push_back(fmt::format("message id {} names no message type", decoded.MessageId));
        decoded.Lines.push_back(fmt::format("body {} bytes: {}", body.size(), Hex(body)));
        return decoded;
    }
    const std::unique_ptr<Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
    if (!message->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        decoded.Lines.push_back(fmt::format("body of {} bytes is not a valid {}", body.size(), decoded.Name));
        decoded.Lines.push_back(Hex(body));
        return decoded;
    }
    decoded.bDecoded = true;
    const std::size_t before = decoded.Lines.size();
    AppendFields(*message, "", decoded.Lines);
    if (decoded.Lines.size() == before) {
        decoded.Lines.push_back("(no field set)");
    }
    return decoded;
}

std::optional<std::uint64_t> FrameDecoder::EntityId(std::string_view frame) {
    const int id = MessageId(frame);
    const google::protobuf::Descriptor* type = id == NoMessageId ? nullptr : MsgDef::Instance().GetMsgType(id);
    const FieldDescriptor* field = type != nullptr ? type->FindFieldByName("EntityID") : nullptr;
    if (field == nullptr || field->is_repeated() || field->cpp_type() != FieldDescriptor::CPPTYPE_UINT64) {
        return std::nullopt;
    }
    const std::unique_ptr<Message> message(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
    const std::string_view body = frame.substr(Wire::BodyOffset);
    if (!message->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        return std::nullopt;
    }
    return message->GetReflection()->GetUInt64(*message, field);
}

std::string FrameDecoder::Hex(std::string_view bytes) {
    std::string text;
    // 30 bytes give 24 pairs and then "… 6 more"; no bytes give an empty text.
    for (std::size_t i = 0; i < bytes.size() && i < kHexBytes; ++i) {
        text += fmt::format("{}{:02x}", i > 0 ? " " : "", static_cast<unsigned char>(bytes[i]));
    }
    if (bytes.size() > kHexBytes) {
        text += fmt::format(" … {} more", bytes.size() - kHexBytes);
    }
    return text;
}

} // namespace rb
