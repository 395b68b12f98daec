#include "server/gateway/Frame.h"

#include "cmd.pb.h"

#include <google/protobuf/descriptor.h>
#include <mutex>
#include <unordered_map>

namespace rb::server {

namespace {

// Id to message type through the generated pool: "Cmd_<Message>" names message "ptm.<Message>".
const google::protobuf::Message* Prototype(uint16_t id) {
    static std::once_flag once;
    static std::unordered_map<uint16_t, const google::protobuf::Message*> table;
    std::call_once(once, [] {
        const auto* cmds = ptm::ECmd_descriptor();
        const auto* pool = google::protobuf::DescriptorPool::generated_pool();
        auto* factory = google::protobuf::MessageFactory::generated_factory();
        for (int i = 0; i < cmds->value_count(); ++i) {
            const auto* v = cmds->value(i);
            const std::string& name = v->name();
            if (name.rfind("Cmd_", 0) != 0 || v->number() == 0) {
                continue;
            }
            if (const auto* d = pool->FindMessageTypeByName("ptm." + name.substr(4))) {
                table[static_cast<uint16_t>(v->number())] = factory->GetPrototype(d);
            }
        }
    });
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

} // namespace

Frame::Bytes Frame::Encode(uint16_t id, const google::protobuf::Message& msg) {
    const size_t body = msg.ByteSizeLong();
    auto out = std::make_shared<std::string>(Wire::BodyOffset + body, '\0');
    Wire::WriteHead(out->data(), id, body);
    msg.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out->data()) + Wire::BodyOffset);
    return out;
}

std::unique_ptr<google::protobuf::Message> Frame::NewMessage(uint16_t id) {
    const auto* proto = Prototype(id);
    return proto ? std::unique_ptr<google::protobuf::Message>(proto->New()) : nullptr;
}

std::unique_ptr<google::protobuf::Message> Frame::Decode(uint16_t id, std::string_view body) {
    auto msg = NewMessage(id);
    if (msg && !msg->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        return nullptr;
    }
    return msg;
}

} // namespace rb::server
