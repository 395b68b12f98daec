#pragma once

#include "server/Clock.h"
#include "server/game/Board.h"
#include "server/game/IMessageSink.h"
#include "server/game/PropertyBlob.h"
#include "server/game/ServerPlayer.h"

#include <cstdint>
#include <google/protobuf/message.h>
#include <map>
#include <string>

namespace rb::server {

// The cells that hold the players on the board, and every way a frame leaves the game: to one player, or to
// whoever sees a player (the others of its cell while it is in one, else the player alone). A cell holds at
// most `capacity` pawns, so what one pawn does costs a bounded number of frames however many play. An
// arrival goes back to the cell it was in last when that has room, so a reconnecting player sees the same
// pawns; else to the lowest-numbered cell with room, else to a new one. Members are the players' own entries in the
// roster; offline members (computer players) are never sent to.
class Cells {
public:
    // The cells are numbered firstId, firstId + stride, ...: in a cluster each game process numbers its own
    // (docs/server-scaling.md, the shard map).
    Cells(const Board& board, const IClock& clock, IMessageSink& sink, size_t capacity, uint32_t firstId = 1,
          uint32_t stride = 1);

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
    // The pawns in the player's cell; 0 outside.
    size_t Population(const ServerPlayer& p) const;

private:
    using Members = std::map<uint64_t, ServerPlayer*>; // by player id, the order the pawn list is sent in

    void SendToMembersExcept(const Members& members, uint64_t except, uint16_t id,
                             const google::protobuf::Message& msg);
    // Puts p in a cell and answers its members before p joined.
    Members& Admit(ServerPlayer& p);
    std::string AoiRecord(const ServerPlayer& p, bool enter) const;
    void Announce(const ServerPlayer& p, bool enter);

    const Board& m_Board;
    const IClock& m_Clock;
    IMessageSink& m_Sink;
    size_t m_Capacity;
    uint32_t m_FirstId;
    uint32_t m_Stride;
    std::map<uint32_t, Members> m_Cells; // by cell id from 1; a cell that empties goes
};

} // namespace rb::server
