// Feeds a byte stream to the gateway frame decoder exactly as the channel does: 4 header bytes, then as many
// bytes as the length field says, until the stream runs out or the decoder calls it broken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzLog.h"
#include "cmd.pb.h"
#include "net/MsgDef.h"
#include "net/NetworkChannelHelper.h"

namespace {

// Registers every message id the schema numbers, as the shipped registry does.
std::string RegistryText() {
    std::string text;
    const auto* ecmd = ptm::ECmd_descriptor();
    for (int i = 0; i < ecmd->value_count(); ++i) {
        const auto* value = ecmd->value(i);
        if (value->number() != 0) {
            text += std::to_string(value->number()) + ":" + value->name().substr(4) + "\n";
        }
    }
    // An entry naming no message, as a misspelt registry line would.
    text += "10999:NoSuchMessage\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    rb::MsgDef::Instance().Load(RegistryText());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rb::NetworkChannelHelper helper;
    const std::string stream(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (size - at >= static_cast<std::size_t>(helper.PacketHeaderLength())) {
        std::any customError;
        rb::framework::ByteStream head(std::string_view(stream).substr(at, helper.PacketHeaderLength()));
        const auto header = helper.DeserializePacketHeader(head, customError);
        at += helper.PacketHeaderLength();
        const auto length = static_cast<std::size_t>(header->GetPacketLength());
        if (length > size - at) {
            break;
        }
        rb::framework::ByteStream body(std::string_view(stream).substr(at, length));
        at += length;
        try {
            const auto packet =
                std::dynamic_pointer_cast<rb::ProtoPacket>(helper.DeserializePacket(*header, body, customError));
            if (packet == nullptr) {
                if (!customError.has_value()) {
                    std::abort();
                }
                continue;
            }
            // Whatever decodes must encode again into a frame that decodes to the same id.
            std::ostringstream out;
            if (!helper.Serialize(packet, out)) {
                std::abort();
            }
            const std::string again = out.str();
            rb::framework::ByteStream againHead(std::string_view(again).substr(0, 4));
            const auto againHeader = helper.DeserializePacketHeader(againHead, customError);
            rb::framework::ByteStream againBody(std::string_view(again).substr(4));
            const auto reread = std::dynamic_pointer_cast<rb::ProtoPacket>(
                helper.DeserializePacket(*againHeader, againBody, customError));
            if (reread == nullptr || reread->Id != packet->Id) {
                std::abort();
            }
        } catch (const std::exception&) {
            // The channel closes on a broken frame; nothing after it is read.
            break;
        }
    }
    return 0;
}
