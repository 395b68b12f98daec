#include "app/SessionRedaction.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Wire.h"
#include "diag/FrameDecoder.h"
#include "net/MsgDef.h"
#include "net/SecretName.h"

namespace rb {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using Json = nlohmann::ordered_json;

// A secret, or what names the player to the login service: either lets the holder of the file log in as them.
bool IsCredentialName(std::string_view name) {
    return IsSecretName(name) || IsIdentityName(name);
}

bool MayHoldSecret(const Descriptor& type, std::set<const Descriptor*>& seen) {
    if (!seen.insert(&type).second) {
        return false;
    }
    for (int i = 0; i < type.field_count(); ++i) {
        const FieldDescriptor& field = *type.field(i);
        if (field.cpp_type() == FieldDescriptor::CPPTYPE_STRING && IsCredentialName(field.name())) {
            return true;
        }
        if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && MayHoldSecret(*field.message_type(), seen)) {
            return true;
        }
    }
    return false;
}

// Whether a message of the type can hold a secret at all, known once per type: the recorder sees every frame of
// the session, on the receive thread too, and only a few types need decoding.
bool TypeMayHoldSecret(const Descriptor& type) {
    static std::mutex mutex;
    static std::map<const Descriptor*, bool> known;
    const std::lock_guard lock(mutex);
    const auto it = known.find(&type);
    if (it != known.end()) {
        return it->second;
    }
    std::set<const Descriptor*> seen;
    return known[&type] = MayHoldSecret(type, seen);
}

// Sets each secret string field that is set, in nested messages too, to the placeholder; whether there was one.
bool RedactFields(Message& message) {
    const Reflection& reflection = *message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    reflection.ListFields(message, &fields);
    bool bRedacted = false;
    const std::string placeholder(RedactedSecret);
    for (const FieldDescriptor* field : fields) {
        const int count = field->is_repeated() ? reflection.FieldSize(message, field) : 1;
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
            for (int i = 0; i < count; ++i) {
                bRedacted |= RedactFields(field->is_repeated() ? *reflection.MutableRepeatedMessage(&message, field, i)
                                                               : *reflection.MutableMessage(&message, field));
            }
            continue;
        }
        if (field->cpp_type() != FieldDescriptor::CPPTYPE_STRING || !IsCredentialName(field->name())) {
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (field->is_repeated() ? reflection.GetRepeatedString(message, field, i).empty()
                                     : reflection.GetString(message, field).empty()) {
                continue;
            }
            if (field->is_repeated()) {
                reflection.SetRepeatedString(&message, field, i, placeholder);
            } else {
                reflection.SetString(&message, field, placeholder);
            }
            bRedacted = true;
        }
    }
    return bRedacted;
}

// A frame that does not decode as its id's type is kept: the client could not have read a secret out of it.
void RedactFrame(std::string& frame) {
    const int id = FrameDecoder::MessageId(frame);
    const Message* prototype = id == FrameDecoder::NoMessageId ? nullptr : MsgDef::Instance().GetPrototype(id);
    if (prototype == nullptr || !TypeMayHoldSecret(*prototype->GetDescriptor())) {
        return;
    }
    const std::unique_ptr<Message> message(prototype->New());
    const std::string_view body = std::string_view(frame).substr(Wire::BodyOffset);
    if (!message->ParseFromArray(body.data(), static_cast<int>(body.size())) || !RedactFields(*message)) {
        return;
    }
    std::string encoded;
    {
        google::protobuf::io::StringOutputStream stream(&encoded);
        google::protobuf::io::CodedOutputStream out(&stream);
        // The same message must give the same bytes on the recording's side and on the replay's.
        out.SetSerializationDeterministic(true);
        message->SerializeToCodedStream(&out);
    }
    // The head as it was, with the length of the new body; the placeholder is short, so it still fits.
    frame.resize(Wire::BodyOffset);
    Wire::WriteLength(frame.data(), Wire::FrameLength(encoded.size()));
    frame += encoded;
}

bool RedactMembers(Json& value) {
    bool bRedacted = false;
    if (value.is_array()) {
        for (Json& element : value) {
            bRedacted |= RedactMembers(element);
        }
    }
    if (!value.is_object()) {
        return bRedacted;
    }
    for (auto& [key, member] : value.items()) {
        if (!IsCredentialName(key)) {
            bRedacted |= RedactMembers(member);
        } else if (!member.is_null() && member != "") {
            member = RedactedSecret;
            bRedacted = true;
        }
    }
    return bRedacted;
}

// A body that is not a JSON object (or not JSON) is kept as it is; one without a secret is not written again.
void RedactBody(std::string& body) {
    Json json = Json::parse(body, nullptr, false);
    if (!json.is_object() || !RedactMembers(json)) {
        return;
    }
    // Written as the client writes its login body, with each member in its place.
    body = json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void RedactSecrets(SessionRecord& record) {
    switch (record.What) {
    case SessionRecord::Kind::Sent:
    case SessionRecord::Kind::Received:
        RedactFrame(record.Bytes);
        break;
    case SessionRecord::Kind::HttpRequest:
    case SessionRecord::Kind::HttpAnswer:
        RedactBody(record.Bytes);
        break;
    default:
        // The URLs the client asks are the login service's address and a path, without a query: no secret.
        break;
    }
}

} // namespace rb
