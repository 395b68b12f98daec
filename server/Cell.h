#pragma once

#include "server/Board.h"
#include "server/Clock.h"
#include "server/IMessageSink.h"
#include "server/PropertyBlob.h"
#include "server/ServerPlayer.h"

#include <cstdint>
#include <google/protobuf/message.h>
#include <map>
#include <string>

namespace rb::server {

// The cell that holds the players on the board, and every way a frame leaves the game: to one player, to
// the cell, or to whoever sees a player (the cell while the player is in it, else the player alone).
// Members are the players' own entries in the roster; offline members (computer players) are never sent to.
class Cell {
public:
    Cell(const Board& board, const IClock& clock, IMessageSink& sink);

    void Send(const ServerPlayer& p, uint16_t id, const google::protobuf::Message& msg);
    void SendError(const ServerPlayer& p, int32_t code);
    void SendToViewers(const ServerPlayer& p, uint16_t id, const google::protobuf::Message& msg);
    // The props of p, as PlayerProp bits, to its viewers.
    void SyncProps(const ServerPlayer& p, uint32_t props);

    // The pawn properties of p, with the types the client's pawn declares.
    static PropertyBlob Blob(const ServerPlayer& p, uint32_t props);

    // A player asking in: the answer, the pawns already here, and this pawn to them. Refused when inside.
    void Enter(ServerPlayer& p);
    // A computer player put in by the server: only the others are told.
    void Place(ServerPlayer& p);
    // A player asking out: the answer, and this pawn's leave record to the rest. Refused when outside.
    void Exit(ServerPlayer& p);
    size_t Population() const { return m_Members.size(); }

private:
    void SendToMembersExcept(uint64_t except, uint16_t id, const google::protobuf::Message& msg);
    std::string AoiRecord(const ServerPlayer& p, bool enter) const;
    void Announce(const ServerPlayer& p, bool enter);

    const Board& m_Board;
    const IClock& m_Clock;
    IMessageSink& m_Sink;
    std::map<uint64_t, ServerPlayer*> m_Members; // by player id, the order the pawn list is sent in
};

} // namespace rb::server
