#pragma once

#include "server/game/IMessageSink.h"
#include "server/store/Storage.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace rb::server {

// The game's writes of many calls in one transaction, and every frame that tells of them held until it is
// stored: a reply goes out only after its commit, so a killed process never loses what a client was told.
// A call joins the group; without Hold() every call is a group of its own, committed when the call ends.
// The owner that holds calls together commits them once it has run a batch of them (the gateway: each round
// of ready network work). A group whose commit fails has told nobody anything: its frames are dropped and the
// players whose requests were in it are told the request failed. Not thread safe, like the game it serves.
class StorageGroup final : public IMessageSink {
public:
    StorageGroup(Storage& storage, IMessageSink& out) : m_Storage(storage), m_Out(out) {}
    ~StorageGroup() override;
    StorageGroup(const StorageGroup&) = delete;
    StorageGroup& operator=(const StorageGroup&) = delete;

    // Calls from now until Commit() form one group.
    void Hold() { m_Holding = true; }

    // A call begins: opens the transaction unless it is open. requester (0 for none) is told when the group
    // is not stored. False when the transaction cannot begin or has failed already: the call must then
    // change nothing. A transaction that could not begin is not tried again until the next Commit, so a
    // locked database costs a group one wait, and the frames of the group's queries go out meanwhile. Calls
    // nest; each Join has its Leave.
    bool Join(uint64_t requester);
    // A call ends: the outermost one commits unless calls are held together.
    void Leave();

    // Between calls: stores the group and sends its frames in the order they were made; ends Hold(). False
    // when it was not stored.
    bool Commit();

    // A frame made while a group is open waits for its commit; else it goes at once.
    void Deliver(uint64_t playerId, const Frame::Bytes& frame) override;

private:
    Storage& m_Storage;
    IMessageSink& m_Out;
    bool m_Holding = false;
    bool m_Open = false;
    bool m_Locked = false; // the transaction could not begin; until the next Commit
    int m_Calls = 0;
    std::vector<std::pair<uint64_t, Frame::Bytes>> m_Frames;
    std::vector<uint64_t> m_Requesters;
};

} // namespace rb::server
