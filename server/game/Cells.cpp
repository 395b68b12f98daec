#include "server/game/Cells.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"
#include "rpcMsg.pb.h"
#include "wireOrder.pb.h"

#include <algorithm>

namespace rb::server {

namespace {

ptm::PVector3 NodePos(const Board& b, uint32_t node) {
    ptm::PVector3 v;
    if (b.Contains(static_cast<int32_t>(node))) {
        v.set_x(b.Node(static_cast<int32_t>(node)).X);
        v.set_z(b.Node(static_cast<int32_t>(node)).Y);
    }
    return v;
}

} // namespace

Cells::Cells(const Board& board, const IClock& clock, IMessageSink& sink, size_t capacity, uint32_t firstId,
             uint32_t stride)
    : m_Board(board), m_Clock(clock), m_Sink(sink), m_Capacity(std::max<size_t>(1, capacity)),
      m_FirstId(std::max<uint32_t>(1, firstId)), m_Stride(std::max<uint32_t>(1, stride)) {}

void Cells::Send(const ServerPlayer& p, uint16_t id, const google::protobuf::Message& msg) {
    if (p.Online) {
        m_Sink.Deliver(p.Rec.Id, Frame::Encode(id, msg));
    }
}

void Cells::SendError(const ServerPlayer& p, int32_t code) {
    ptm::ServerError e;
    e.set_errcode(static_cast<ptm::ESrvErrCode>(code));
    Send(p, ptm::Cmd_ServerError, e);
}

void Cells::SendToMembersExcept(const Members& members, uint64_t except, uint16_t id,
                                const google::protobuf::Message& msg) {
    // Encoded once, on the first recipient, and shared by all.
    Frame::Bytes frame;
    for (const auto& [pid, other] : members) {
        if (pid != except && other->Online) {
            if (!frame) {
                frame = Frame::Encode(id, msg);
            }
            m_Sink.Deliver(pid, frame);
        }
    }
}

void Cells::SendToViewers(const ServerPlayer& p, uint16_t id, const google::protobuf::Message& msg) {
    if (p.InCell) {
        SendToMembersExcept(m_Cells[p.CellId], 0, id, msg);
    } else {
        Send(p, id, msg);
    }
}

PropertyBlob Cells::Blob(const ServerPlayer& p, uint32_t props) {
    PropertyBlob b;
    const PlayerRecord& r = p.Rec;
    if (props & PName) {
        b.AddString("Name", r.Name);
    }
    if (props & PState) {
        b.AddUInt32("State", r.State);
    }
    if (props & PRoleId) {
        b.AddUInt32("RoleID", r.RoleId);
    }
    if (props & PAdTimes) {
        b.AddUInt32("AdRewardTimes", r.AdRewardTimes);
    }
    if (props & PScore) {
        b.AddUInt32("Score", r.Score);
    }
    if (props & PLastAd) {
        b.AddInt64("LastAdRewardTime", r.LastAdRewardTime);
    }
    if (props & PMoney) {
        b.AddFloat("Money", static_cast<float>(r.Money));
    }
    if (props & PGridNode) {
        b.AddUInt32("GridNode", r.GridNode);
    }
    if (props & PStockId) {
        b.AddUInt64("StockID", r.Id);
    }
    if (props & PIntoNode) {
        b.AddBool("IsIntoNode", r.IsIntoNode);
    }
    return b;
}

void Cells::SyncProps(const ServerPlayer& p, uint32_t props) {
    const PropertyBlob blob = Blob(p, props);
    ptm::PropsSyncClient sync;
    sync.set_entityid(p.EntityId);
    sync.set_num(blob.Num());
    sync.set_data(blob.Data());
    SendToViewers(p, ptm::Cmd_PropsSyncClient, sync);
}

std::string Cells::AoiRecord(const ServerPlayer& p, bool enter) const {
    ptm::EnterAOI e;
    e.set_entityid(p.EntityId);
    if (enter) {
        e.set_entitytype(p.Rec.IsAi ? "PlayerAI" : "Player");
        const PropertyBlob blob = Blob(p, PAll);
        e.set_propnum(blob.Num());
        e.set_properties(blob.Data());
        *e.mutable_pos() = NodePos(m_Board, p.Rec.GridNode);
    }
    std::string out(1, enter ? '\x01' : '\x00');
    out += e.SerializeAsString();
    return out;
}

void Cells::Announce(const ServerPlayer& p, bool enter) {
    ptm::wire::EntityAOISInOrder one;
    one.set_num(1);
    auto* e = one.add_data();
    e->set_key(1);
    e->set_value(AoiRecord(p, enter));
    SendToMembersExcept(m_Cells[p.CellId], p.Rec.Id, ptm::Cmd_EntityAOIS, one);
}

size_t Cells::Population(const ServerPlayer& p) const {
    auto it = m_Cells.find(p.CellId);
    return p.InCell && it != m_Cells.end() ? it->second.size() : 0;
}

Cells::Members& Cells::Admit(ServerPlayer& p) {
    auto last = m_Cells.find(p.CellId);
    if (last == m_Cells.end() || last->second.size() >= m_Capacity) {
        uint32_t id = m_FirstId;
        for (const auto& [cellId, members] : m_Cells) {
            if (members.size() < m_Capacity || cellId != id) {
                break; // this one has room, or id is a gap left by a cell that emptied
            }
            id += m_Stride;
        }
        p.CellId = id;
    }
    p.InCell = true;
    return m_Cells[p.CellId];
}

void Cells::Enter(ServerPlayer& p) {
    if (p.InCell) {
        SendError(p, ptm::InValidRequest);
        return;
    }
    Members& members = Admit(p);
    ptm::EnterCellOk ok;
    ok.set_entityid(p.EntityId);
    ok.set_cellid(p.CellId);
    ok.set_mapname("Main");
    ok.set_timestamp(static_cast<uint32_t>(m_Clock.NowMs() / 1000));
    ok.set_mapid(1);
    *ok.mutable_pos() = NodePos(m_Board, p.Rec.GridNode);
    Send(p, ptm::Cmd_EnterCellOk, ok);

    ptm::wire::EntityAOISInOrder others;
    for (const auto& [oid, other] : members) {
        auto* e = others.add_data();
        e->set_key(others.data_size());
        e->set_value(AoiRecord(*other, true));
    }
    if (others.data_size() > 0) {
        others.set_num(static_cast<uint32_t>(others.data_size()));
        Send(p, ptm::Cmd_EntityAOIS, others);
    }
    members[p.Rec.Id] = &p;
    Announce(p, true);
}

void Cells::Place(ServerPlayer& p) {
    Admit(p)[p.Rec.Id] = &p;
    Announce(p, true);
}

void Cells::Exit(ServerPlayer& p) {
    if (!p.InCell) {
        SendError(p, ptm::InValidRequest);
        return;
    }
    Send(p, ptm::Cmd_ExitCellResp, ptm::ExitCellResp());
    auto cell = m_Cells.find(p.CellId);
    cell->second.erase(p.Rec.Id);
    Announce(p, false);
    p.InCell = false;
    if (cell->second.empty()) {
        m_Cells.erase(cell);
    }
}

} // namespace rb::server
