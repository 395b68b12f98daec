#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rb {

// The message registry: message id -> protocol message type, read from the text resource "ClientMsgDef".
// Built on the main thread before the gateway channel connects and only read while it is connected, so the
// receive thread reads it without a lock.
class MsgDef {
public:
    static MsgDef& Instance();

    // Rebuilds the registry from the resource "ClientMsgDef".
    void Init();
    // Rebuilds the registry from resource text: lines of "<id>:<TypeName>".
    void Load(std::string_view text);

    // None when the id is not registered or names no message type.
    const google::protobuf::Descriptor* GetMsgType(int cmd) const;
    // The empty message of the id's type, from which the decoder makes each message; none as for GetMsgType.
    // Kept per type when the registry is built: the protocol library's own lookup takes a lock every time.
    const google::protobuf::Message* GetPrototype(int cmd) const;
    // The schema's name of a message as decoded: a wire-order view is named as the message it reads.
    static std::string MessageName(const google::protobuf::Descriptor& type);

    // An entry may hold none when the resource names a type that does not exist.
    std::map<int, const google::protobuf::Descriptor*> MsgDict;

private:
    static const google::protobuf::Descriptor* GetMsgType(const std::string& name);

    std::unordered_map<const google::protobuf::Descriptor*, const google::protobuf::Message*> m_Prototypes;
};

} // namespace rb
