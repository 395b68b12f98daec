#include "server/game/BoardRules.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace rb::server {

namespace {

constexpr const char* kFineText = "你踩到了陷阱,罚款{0}";
constexpr const char* kRewardText = "恭喜你获得奖励{0}";

} // namespace

BoardRules::BoardRules(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
                       Roster& roster, Cells& cells, SharedChanges* shared)
    : m_Settings(settings), m_Board(board), m_Storage(storage), m_Clock(clock), m_Roster(roster), m_Cells(cells),
      m_Shared(shared), m_Rng(settings.Seed) {
    m_Houses.resize(static_cast<size_t>(m_Board.Size()));
    for (int32_t i = 0; i < m_Board.Size(); ++i) {
        m_Houses[static_cast<size_t>(i)].Node = i;
    }
    for (const auto& h : m_Storage.LoadHouses()) {
        if (m_Board.Contains(h.Node)) {
            m_Houses[static_cast<size_t>(h.Node)] = h;
        }
    }
}

int BoardRules::RollDie() {
    return static_cast<int>(std::uniform_int_distribution<int>(1, 6)(m_Rng));
}

void BoardRules::ReleaseStop(ServerPlayer& p) {
    p.Rec.StopUntilMs = 0;
    m_Storage.SavePlayer(p.Rec);
    ptm::EventDoneNotify done;
    done.set_event(ptm::ForceStop);
    m_Cells.Send(p, ptm::Cmd_EventDoneNotify, done);
}

void BoardRules::ThrowDice(ServerPlayer& p) {
    const int64_t now = m_Clock.NowMs();
    if (p.Rec.StopUntilMs != 0 && p.Rec.StopUntilMs <= now) {
        ReleaseStop(p);
    }
    if (!p.InCell || p.Rec.State != ptm::NormalStatus || !p.Rec.IsIntoNode || p.Rec.StopUntilMs != 0) {
        m_Cells.SendError(p, ptm::RoleStatusInValid);
        return;
    }
    // Below this a player can only watch an ad or give up; the client offers nothing else.
    if (p.Rec.Money < m_Settings.MinDiceMoney) {
        m_Cells.SendError(p, ptm::MoneyNotEnough);
        return;
    }
    const int steps = p.NextDice != 0 ? std::exchange(p.NextDice, 0) : RollDie();
    p.BetOpen = false;
    const auto start = static_cast<int32_t>(p.Rec.GridNode);
    p.Rec.GridNode = static_cast<uint32_t>((start + steps) % m_Board.Size());
    p.Rec.IsIntoNode = false;
    m_Storage.SavePlayer(p.Rec);
    ptm::ThrowDiceResp resp;
    resp.set_entityid(p.EntityId);
    resp.set_start(start);
    resp.set_steps(steps);
    m_Cells.SendToViewers(p, ptm::Cmd_ThrowDiceResp, resp);
    m_Cells.SyncProps(p, PGridNode | PIntoNode);
}

bool BoardRules::Owned(int32_t node) const {
    const HouseRecord& h = m_Houses[static_cast<size_t>(node)];
    return h.Owner != 0 && h.ExpiryMs > m_Clock.NowMs();
}

void BoardRules::IntoNode(ServerPlayer& p, int32_t nodeId) {
    if (!m_Board.Contains(nodeId) || static_cast<uint32_t>(nodeId) != p.Rec.GridNode) {
        m_Cells.SendError(p, ptm::RequestParamError);
        return;
    }
    if (p.Rec.IsIntoNode) {
        m_Cells.SendError(p, ptm::InValidRequest);
        return;
    }
    Storage::Transaction tx(m_Storage);
    const BoardNode& node = m_Board.Node(nodeId);
    const int64_t now = m_Clock.NowMs();
    p.Rec.IsIntoNode = true;
    ptm::IntoNodeResp resp;
    resp.set_nodeid(nodeId);
    resp.set_nodetype(static_cast<ptm::EMapNode>(node.Type));
    resp.set_event(ptm::NoneNodeEvent);
    uint32_t changed = PIntoNode;
    uint64_t paidOwner = 0;
    double paid = 0;

    switch (node.Type) {
    case ptm::Build: {
        resp.set_buyprice(node.Price);
        if (!Owned(nodeId)) {
            resp.set_event(ptm::ForSaleBuild);
            break;
        }
        const HouseRecord& h = m_Houses[static_cast<size_t>(nodeId)];
        resp.set_event(ptm::PayRent);
        resp.set_owner(h.Owner);
        resp.set_ownername(m_Roster.NameOf(h.Owner));
        resp.set_time(h.ExpiryMs / 1000);
        if (h.Owner == p.Rec.Id) {
            break;
        }
        // Rent never takes more than the payer has, and the owner gets exactly what was paid.
        paid = std::min<double>(node.Rent, std::max(0.0, p.Rec.Money));
        p.Rec.Money -= paid;
        changed |= PMoney;
        resp.set_paymoney(static_cast<float>(paid));
        paidOwner = h.Owner;
        break;
    }
    case ptm::Trap:
        if (node.HasEvent(ptm::ForceStop)) {
            resp.set_event(ptm::ForceStop);
            resp.set_time(node.Time1);
            p.Rec.StopUntilMs = now + static_cast<int64_t>(std::max(0, node.Time1)) * 1000;
        } else if (node.HasEvent(ptm::Fine)) {
            const double fine = std::min<double>(std::max(0.0f, node.Money1), std::max(0.0, p.Rec.Money));
            p.Rec.Money -= fine;
            changed |= PMoney;
            resp.set_event(ptm::Fine);
            resp.set_paymoney(static_cast<float>(fine));
            resp.set_content(kFineText);
        }
        break;
    case ptm::Opportunity:
        if (node.HasEvent(ptm::Reward)) {
            const double lo = std::max(0.0f, std::min(node.Money1, node.Money2));
            const double hi = std::max(0.0f, std::max(node.Money1, node.Money2));
            const double reward =
                std::round(std::uniform_real_distribution<double>(lo, std::nextafter(hi, 1e300))(m_Rng));
            p.Rec.Money += reward;
            changed |= PMoney;
            resp.set_event(ptm::Reward);
            resp.set_reward(static_cast<float>(reward));
            resp.set_content(kRewardText);
        }
        break;
    case ptm::Casino:
        resp.set_event(ptm::ShowBtn);
        p.BetOpen = true;
        break;
    default:
        break;
    }
    m_Storage.SavePlayer(p.Rec);
    const bool tellOwner = paidOwner != 0 && Credit(paidOwner, paid, p.Rec.Name);
    m_Cells.Send(p, ptm::Cmd_IntoNodeResp, resp);
    m_Cells.SyncProps(p, changed);
    if (tellOwner) {
        ServerPlayer& owner = *m_Roster.Find(paidOwner);
        ptm::MoneyFromOtherNotify note;
        note.set_othername(p.Rec.Name);
        note.set_money(static_cast<float>(paid));
        m_Cells.Send(owner, ptm::Cmd_MoneyFromOtherNotify, note);
        m_Cells.SyncProps(owner, PMoney);
    }
}

bool BoardRules::Credit(uint64_t ownerId, double paid, const std::string& payer) {
    ServerPlayer* owner = m_Roster.Find(ownerId);
    if (owner != nullptr && owner->Hosted && (owner->Online || owner->Rec.IsAi)) {
        owner->Rec.Money += paid;
        m_Storage.SavePlayer(owner->Rec);
        return owner->Online;
    }
    // Away owners collect later through the rent request. Added, never written whole: in a cluster another
    // process may add to it too, and the one that holds the owner moves it to the owner's money when told.
    if (owner != nullptr && owner->Hosted) {
        owner->Rec.PendingRent += paid;
    }
    m_Storage.AddPendingRent(ownerId, paid);
    if (m_Shared != nullptr && (owner == nullptr || !owner->Hosted)) {
        m_Shared->Rents.push_back({ownerId, paid, payer});
    }
    return false;
}

void BoardRules::BuyHouse(ServerPlayer& p, int32_t nodeId) {
    ptm::BuyHouseResp resp;
    auto fail = [&](ptm::ESrvErrCode code) {
        resp.set_err(code);
        m_Cells.Send(p, ptm::Cmd_BuyHouseResp, resp);
    };
    if (!m_Board.Contains(nodeId)) {
        return fail(ptm::RequestParamError);
    }
    const BoardNode& node = m_Board.Node(nodeId);
    if (node.Type != ptm::Build || static_cast<uint32_t>(nodeId) != p.Rec.GridNode || !p.Rec.IsIntoNode ||
        Owned(nodeId)) {
        return fail(ptm::InValidRequest);
    }
    if (p.Rec.Money < node.Price) {
        return fail(ptm::MoneyNotEnough);
    }
    Storage::Transaction tx(m_Storage);
    const int64_t now = m_Clock.NowMs();
    const HouseRecord claim{nodeId, p.Rec.Id, now + m_Settings.HouseOwnershipMs};
    // The database decides between two processes buying the same house at once.
    if (!m_Storage.ClaimHouse(claim, now)) {
        return fail(tx.Ok() ? ptm::InValidRequest : ptm::UnkownError);
    }
    p.Rec.Money -= node.Price;
    m_Storage.SavePlayer(p.Rec);
    m_Houses[static_cast<size_t>(nodeId)] = claim;
    if (m_Shared != nullptr) {
        m_Shared->Houses.push_back({claim.Node, claim.Owner, claim.ExpiryMs});
    }
    resp.set_err(ptm::NoneError);
    resp.set_ownername(p.Rec.Name);
    resp.set_rent(node.Rent);
    m_Cells.Send(p, ptm::Cmd_BuyHouseResp, resp);
    m_Cells.SyncProps(p, PMoney);
}

void BoardRules::Bet(ServerPlayer& p, bool isBig, float money) {
    if (!std::isfinite(money) || money <= 0) {
        m_Cells.SendError(p, ptm::RequestParamError);
        return;
    }
    if (!p.BetOpen || !m_Board.Contains(static_cast<int32_t>(p.Rec.GridNode)) ||
        m_Board.Node(static_cast<int32_t>(p.Rec.GridNode)).Type != ptm::Casino || !p.Rec.IsIntoNode) {
        m_Cells.SendError(p, ptm::InValidRequest);
        return;
    }
    if (money > p.Rec.Money) {
        m_Cells.SendError(p, ptm::MoneyNotEnough);
        return;
    }
    p.BetOpen = false;
    const int die = RollDie();
    const bool win = isBig ? die >= 4 : die <= 3;
    p.Rec.Money += win ? money : -static_cast<double>(money);
    m_Storage.SavePlayer(p.Rec);
    ptm::BetResp resp;
    resp.set_iswin(win);
    resp.set_dicenum(die);
    resp.set_money(win ? money : -money);
    m_Cells.Send(p, ptm::Cmd_BetResp, resp);
    m_Cells.SyncProps(p, PMoney);
}

void BoardRules::FreeHouses(uint64_t pid) {
    for (auto& h : m_Houses) {
        if (h.Owner == pid) {
            m_Storage.ReleaseHouse(h.Node, pid, std::numeric_limits<int64_t>::max());
            h.Owner = 0;
            h.ExpiryMs = 0;
            if (m_Shared != nullptr) {
                m_Shared->Houses.push_back({h.Node, 0, 0});
            }
        }
    }
}

void BoardRules::Learn(const SharedChanges::House& h) {
    if (m_Board.Contains(h.Node)) {
        m_Houses[static_cast<size_t>(h.Node)] = {h.Node, h.Owner, h.ExpiryMs};
    }
}

void BoardRules::Tick() {
    const int64_t now = m_Clock.NowMs();
    for (auto& [pid, p] : m_Roster.All()) {
        if (p.Hosted && p.Rec.StopUntilMs != 0 && p.Rec.StopUntilMs <= now) {
            ReleaseStop(p);
        }
    }
    for (auto& h : m_Houses) {
        if (h.Owner != 0 && h.ExpiryMs <= now) {
            // Every process expires its copy on its clock; the row goes unless another process's claim is in it.
            m_Storage.ReleaseHouse(h.Node, h.Owner, now);
            h.Owner = 0;
            h.ExpiryMs = 0;
        }
    }
}

} // namespace rb::server
