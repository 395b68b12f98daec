#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// A gateway frame read back from its bytes for a developer: which message it carries and every field it sets.
// Whatever the bytes, it answers; a frame that cannot be read says why.
class FrameDecoder {
public:
    static constexpr int NoMessageId = -1;

    struct Decoded {
        int MessageId = NoMessageId;
        std::string Name;
        // The body parsed as the type registered for the id.
        bool bDecoded = false;
        // "field: value" lines in field order, nested messages indented by two spaces; for a frame that could
        // not be decoded, the reason and the bytes in hex.
        std::vector<std::string> Lines;
    };

    // NoMessageId when the frame is too short to hold one.
    static int MessageId(std::string_view frame);
    // The schema's name of the message, "message <id>" for an id the registry does not know, "bad frame"
    // for one too short to hold an id.
    static std::string MessageName(std::string_view frame);
    static Decoded Decode(std::string_view frame);
    // The pawn the message is about: its field "EntityID", when its type has one and the body decodes.
    static std::optional<std::uint64_t> EntityId(std::string_view frame);
    // The first bytes, as "0a 03 ..", and how many more there are.
    static std::string Hex(std::string_view bytes);
};

} // namespace rb
