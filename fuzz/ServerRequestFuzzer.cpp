// A verified player's byte stream through the gateway's frame rules into the game's request handlers: the
// length checks of the session, the decoder, then the request itself, against a fresh in-memory game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzLog.h"
#include "FuzzServer.h"
#include "server/game/GameState.h"
#include "server/gateway/Frame.h"
#include "server/store/Storage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    rb::fuzz::ShippedBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using rb::Wire;
    using rb::server::Frame;
    rb::server::ServerSettings settings;
    settings.DebugCommands = true; // the handlers behind the gate are fuzzed too
    rb::server::Storage storage;
    std::string error;
    if (!storage.Open(":memory:", error)) {
        std::abort();
    }
    rb::server::ManualClock clock;
    rb::fuzz::DiscardSink sink;
    rb::server::GameState game(settings, rb::fuzz::ShippedBoard(), storage, clock, sink);
    game.AddAiPlayers(1);
    const auto uid = game.RegisterUser("fuzz");
    if (!uid || *uid == 0 || game.Connect(*uid, 0) == 0) {
        std::abort();
    }
    std::size_t at = 0;
    while (size - at >= Wire::HeadLength) {
        const uint32_t length = Wire::ReadLength(data + at);
        at += Wire::HeadLength;
        // The session closes on these, so nothing after them is read.
        if (length < Wire::IdLength || length > settings.MaxFrameLength || length > size - at) {
            break;
        }
        const uint16_t id = Wire::ReadId(data + at);
        const std::string_view body(reinterpret_cast<const char*>(data) + at + Wire::IdLength, length - Wire::IdLength);
        at += length;
        auto msg = Frame::Decode(id, body);
        if (!msg) {
            break;
        }
        game.Handle(*uid, id, *msg);
        // Time moves between requests so that the timed rules run on what the requests left.
        clock.Advance(61 * 1000);
        game.Tick();
    }
    game.Disconnect(*uid);
    return 0;
}
