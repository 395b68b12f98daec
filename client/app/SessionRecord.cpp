/*
 * Gives each record kind a readable name, which the recording reader puts into its error messages.
 */
#include "app/SessionRecord.h"

namespace rb {

const char* SessionRecord::KindName(Kind kind) {
    switch (kind) {
    case Kind::Header:
        return "header";
    case Kind::Frame:
        return "frame";
    case Kind::Connected:
        return "connected";
    case Kind::Sent:
        return "sent";
    case Kind::Received:
        return "received";
    case Kind::PeerClosed:
        return "closed by peer";
    case Kind::ChannelError:
        return "channel error";
    case Kind::HttpRequest:
        return "http request";
    case Kind::HttpAnswer:
        return "http answer";
    case Kind::End:
        return "end";
    case Kind::Input:
        return "input";
    }
    // Reached by a value outside the enum; without a default case, compilers can warn of a kind
    // left out.
    return "unknown";
}

} // namespace rb
