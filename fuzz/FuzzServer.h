#pragma once

#include <cstdlib>
#include <string>

#include "server/game/Board.h"
#include "server/game/IMessageSink.h"

namespace rb::fuzz {

// The server targets answer nobody: what they check is that the handlers survive.
struct DiscardSink final : server::IMessageSink {
    void Deliver(uint64_t, const server::Frame::Bytes&) override {}
};

// The shipped board, read once per run.
inline const server::Board& ShippedBoard() {
    static const server::Board board = [] {
        std::string error;
        auto loaded = server::Board::Load(std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage", error);
        if (!loaded) {
            std::abort();
        }
        return std::move(*loaded);
    }();
    return board;
}

} // namespace rb::fuzz
