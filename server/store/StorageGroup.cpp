#include "server/store/StorageGroup.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <algorithm>
#include <spdlog/spdlog.h>
#include <utility>

namespace rb::server {

StorageGroup::~StorageGroup() {
    // Stored, but not sent: whoever would receive the frames may be gone already.
    if (m_Open) {
        m_Storage.Commit();
    }
}

bool StorageGroup::Join(uint64_t requester) {
    ++m_Calls;
    if (!m_Open && !m_Locked) {
        m_Storage.Begin();
        if (m_Storage.Ok()) {
            m_Open = true;
        } else {
            m_Storage.Commit(); // nothing began, so nothing is held: each call tells its requester itself
            m_Locked = true;
        }
    }
    if (m_Open && requester != 0 &&
        std::find(m_Requesters.begin(), m_Requesters.end(), requester) == m_Requesters.end()) {
        m_Requesters.push_back(requester);
    }
    return m_Open && m_Storage.Ok();
}

void StorageGroup::Leave() {
    if (--m_Calls == 0 && !m_Holding) {
        Commit();
    }
}

bool StorageGroup::Commit() {
    m_Holding = false;
    if (!m_Open) {
        return !std::exchange(m_Locked, false);
    }
    m_Open = false;
    auto frames = std::move(m_Frames);
    auto requesters = std::move(m_Requesters);
    m_Frames.clear();
    m_Requesters.clear();
    if (m_Storage.Commit()) {
        for (const auto& [pid, frame] : frames) {
            m_Out.Deliver(pid, frame);
        }
        return true;
    }
    spdlog::error("storage: {} requests and {} frames of a group are not stored; their players are told so",
                  requesters.size(), frames.size());
    ptm::ServerError e;
    e.set_errcode(ptm::UnkownError);
    const auto refusal = Frame::Encode(ptm::Cmd_ServerError, e);
    for (uint64_t pid : requesters) {
        m_Out.Deliver(pid, refusal);
    }
    return false;
}

void StorageGroup::Deliver(uint64_t playerId, const Frame::Bytes& frame) {
    if (m_Open) {
        m_Frames.emplace_back(playerId, frame);
    } else {
        m_Out.Deliver(playerId, frame);
    }
}

} // namespace rb::server
