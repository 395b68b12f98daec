#include "server/GameState.h"

#include "server/Printable.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"
#include "rpcMsg.pb.h"
#include "wireOrder.pb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <spdlog/spdlog.h>
#include <utility>

namespace rb::server {

namespace {

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;
constexpr size_t kMaxDays = 30;
constexpr size_t kMaxPriceIds = 200;
constexpr size_t kMaxSearchKey = 64;
constexpr const char* kFineText = "你踩到了陷阱,罚款{0}";
constexpr const char* kRewardText = "恭喜你获得奖励{0}";

// Code points of a UTF-8 name; -1 for bytes that are not UTF-8 or for control characters.
int NameLength(const std::string& s) {
    int count = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xE7 >> 4 is 0xE, so three bytes, while
        // a stray continuation byte such as 0x80 matches nothing and gives 0. "电脑1" is thus seven
        // bytes but counts 3.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The size check comes before the loop below, so a sequence cut short at the end of the
        // string is refused rather than read past.
        if (n == 0 || i + n > s.size() || c < 0x20 || c == 0x7F) {
            return -1;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return -1;
            }
        }
        i += n;
        ++count;
    }
    return count;
}

ptm::PVector3 NodePos(const Board& b, uint32_t node) {
    ptm::PVector3 v;
    if (b.Contains(static_cast<int32_t>(node))) {
        v.set_x(b.Node(static_cast<int32_t>(node)).X);
        v.set_z(b.Node(static_cast<int32_t>(node)).Y);
    }
    return v;
}

} // namespace

GameState::GameState(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
                     IMessageSink& sink)
    : m_Settings(settings), m_Board(board), m_Storage(storage), m_Clock(clock), m_Sink(sink), m_Rng(settings.Seed),
      m_AiTrader(settings.Seed + 1) {
    for (auto& rec : m_Storage.LoadPlayers()) {
        Player p;
        p.Rec = std::move(rec);
        m_ByUserKey[p.Rec.UserKey] = p.Rec.Id;
        if (!p.Rec.Name.empty()) {
            m_ByName[p.Rec.Name] = p.Rec.Id;
        }
        m_Players.emplace(p.Rec.Id, std::move(p));
    }
    for (auto& s : m_Storage.LoadStocks()) {
        if (s.Days.size() > kMaxDays) {
            s.Days.erase(s.Days.begin(), s.Days.end() - kMaxDays);
        }
        m_Stocks.emplace(s.Id, std::move(s));
    }
    m_Houses.resize(static_cast<size_t>(m_Board.Size()));
    for (int32_t i = 0; i < m_Board.Size(); ++i) {
        m_Houses[static_cast<size_t>(i)].Node = i;
    }
    for (const auto& h : m_Storage.LoadHouses()) {
        if (m_Board.Contains(h.Node)) {
            m_Houses[static_cast<size_t>(h.Node)] = h;
        }
    }
    for (const auto& h : m_Storage.LoadHoldings()) {
        m_Holdings[{h.Player, h.Stock}] = h;
    }
    m_LastHour = m_Storage.LoadMeta("last_hour", -1);
    // A board edited between runs may have fewer nodes; nobody may stand off the ring.
    for (auto& [id, p] : m_Players) {
        if (!m_Board.Contains(static_cast<int32_t>(p.Rec.GridNode))) {
            p.Rec.GridNode = 0;
            p.Rec.IsIntoNode = true;
            Save(p);
        }
    }
    m_LastAiTurnMs = m_Clock.NowMs();
}

// ---- players and connections ----

uint64_t GameState::NewPlayer(const std::string& userKey, bool ai) {
    Storage::Transaction tx(m_Storage);
    Player p;
    p.Rec.Id = m_Storage.InsertPlayer(userKey);
    if (p.Rec.Id == 0) {
        return 0;
    }
    p.Rec.UserKey = userKey;
    p.Rec.IsAi = ai;
    p.Rec.Money = m_Settings.StartMoney;
    Save(p);
    StockRecord s;
    s.Id = p.Rec.Id;
    s.BasePrice = s.Price = m_Settings.StockBasePrice;
    s.Hours.fill(static_cast<float>(s.Price));
    SaveStock(s);
    if (!tx.Ok()) {
        return 0; // rolled back whole: a player without a row would lose everything on the next start
    }
    m_Stocks[s.Id] = s;
    m_ByUserKey[userKey] = p.Rec.Id;
    const uint64_t id = p.Rec.Id;
    m_Players.emplace(id, std::move(p));
    return id;
}

std::optional<uint64_t> GameState::RegisterUser(const std::string& userKey) {
    auto it = m_ByUserKey.find(userKey);
    if (it == m_ByUserKey.end()) {
        const uint64_t id = NewPlayer(userKey, false);
        return id != 0 ? std::optional<uint64_t>(id) : std::nullopt;
    }
    // Computer players are played by the server; nobody logs in as one.
    return m_Players[it->second].Rec.IsAi ? 0 : it->second;
}

void GameState::AddAiPlayers(int count) {
    // Computer players of earlier runs come back first, oldest first; those beyond the count stay out.
    const auto wanted = static_cast<size_t>(std::max(0, count));
    for (const auto& [id, p] : m_Players) {
        if (m_Ai.size() < wanted && p.Rec.IsAi && std::find(m_Ai.begin(), m_Ai.end(), id) == m_Ai.end()) {
            m_Ai.push_back(id);
        }
    }
    for (int n = 1; m_Ai.size() < wanted; ++n) {
        const std::string key = "ai:" + std::to_string(n);
        if (!m_ByUserKey.count(key)) {
            const uint64_t id = NewPlayer(key, true);
            if (id == 0) {
                spdlog::error("computer player {} cannot be stored; the cell has {} of them", n, m_Ai.size());
                break;
            }
            m_Ai.push_back(id);
        }
    }
    for (size_t i = 0; i < m_Ai.size(); ++i) {
        const uint64_t id = m_Ai[i];
        Player& p = m_Players[id];
        if (p.InCell) {
            continue;
        }
        // Computer names are unique by construction, but a human may have taken one first.
        for (size_t n = i + 1; p.Rec.Name.empty(); n += m_Ai.size()) {
            const std::string name = "电脑" + std::to_string(n);
            if (!m_ByName.count(name)) {
                p.Rec.Name = name;
                m_ByName[name] = id;
                Save(p);
            }
        }
        p.EntityId = m_NextEntityId++;
        p.InCell = true;
        SendToCellExcept(id, ptm::Cmd_EntityAOIS, [&] {
            ptm::wire::EntityAOISInOrder aoi;
            aoi.set_num(1);
            auto* e = aoi.add_data();
            e->set_value(AoiRecord(p, true));
            return aoi;
        }());
    }
}

uint64_t GameState::Connect(uint64_t playerId, uint32_t source) {
    Player* p = Find(playerId);
    if (p == nullptr || p->Rec.IsAi) {
        return 0;
    }
    p->Online = true;
    p->InCell = false;
    p->EntityId = m_NextEntityId++;
    RefreshAdDay(*p);

    ptm::ClientVertifySucceedRet ok;
    ok.set_source(source);
    ok.set_uid(playerId);
    ok.set_sourceid(p->EntityId);
    Send(*p, ptm::Cmd_ClientVertifySucceedRet, ok);

    const PropertyBlob blob = Blob(*p, PAll);
    ptm::MRolePropsSyncClient props;
    props.set_entityid(p->EntityId);
    props.set_entitydbid(playerId);
    props.set_num(blob.Num());
    props.set_data(blob.Data());
    Send(*p, ptm::Cmd_MRolePropsSyncClient, props);

    ptm::SrvTimeRes lobby;
    lobby.set_servertime(m_Clock.NowMs());
    Send(*p, ptm::Cmd_SrvTimeRes, lobby);
    return p->EntityId;
}

void GameState::Disconnect(uint64_t playerId) {
    Player* p = Find(playerId);
    if (p == nullptr || !p->Online) {
        return;
    }
    if (p->InCell) {
        ExitCell(playerId);
    }
    p->Online = false;
}

// ---- sending ----

GameState::Player* GameState::Find(uint64_t pid) {
    auto it = m_Players.find(pid);
    return it == m_Players.end() ? nullptr : &it->second;
}

void GameState::Send(const Player& p, uint16_t id, const google::protobuf::Message& msg) {
    if (p.Online) {
        m_Sink.Deliver(p.Rec.Id, Frame::Encode(id, msg));
    }
}

void GameState::SendError(const Player& p, int32_t code) {
    ptm::ServerError e;
    e.set_errcode(static_cast<ptm::ESrvErrCode>(code));
    Send(p, ptm::Cmd_ServerError, e);
}

void GameState::SendToCellExcept(uint64_t except, uint16_t id, const google::protobuf::Message& msg) {
    Frame::Bytes frame;
    for (const auto& [pid, other] : m_Players) {
        if (pid != except && other.InCell && other.Online) {
            if (!frame) {
                frame = Frame::Encode(id, msg);
            }
            m_Sink.Deliver(pid, frame);
        }
    }
}

void GameState::SendToViewers(const Player& p, uint16_t id, const google::protobuf::Message& msg) {
    if (p.InCell) {
        SendToCellExcept(0, id, msg);
    } else {
        Send(p, id, msg);
    }
}

PropertyBlob GameState::Blob(const Player& p, uint32_t props) const {
    // Types as the client's pawn properties declare them.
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

void GameState::SyncProps(const Player& p, uint32_t props) {
    const PropertyBlob blob = Blob(p, props);
    ptm::PropsSyncClient sync;
    sync.set_entityid(p.EntityId);
    sync.set_num(blob.Num());
    sync.set_data(blob.Data());
    SendToViewers(p, ptm::Cmd_PropsSyncClient, sync);
}

std::string GameState::AoiRecord(const Player& p, bool enter) const {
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

void GameState::Save(const Player& p) {
    m_Storage.SavePlayer(p.Rec);
}

void GameState::SaveStock(const StockRecord& s) {
    m_Storage.SaveStock(s);
}

// ---- dispatch ----

namespace {

// Requests that only read the game.
bool IsQuery(uint16_t id) {
    switch (id) {
    case ptm::Cmd_HeartBeat:
    case ptm::Cmd_StockPriceReq:
    case ptm::Cmd_StockHourHistroyReq:
    case ptm::Cmd_StockDayHistroyReq:
    case ptm::Cmd_RankBoardReq:
    case ptm::Cmd_MineRankReq:
    case ptm::Cmd_SearchReq:
    case ptm::Cmd_PlayerStockReq:
    case ptm::Cmd_DebugAOIReq:
        return true;
    default:
        return false;
    }
}

} // namespace

bool GameState::Handle(uint64_t pid, uint16_t id, const google::protobuf::Message& m) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return false;
    }
    // Every change of a request goes into one transaction begun before the request changes anything, so a
    // database that cannot be written refuses the request instead of answering it from memory alone.
    std::optional<Storage::Transaction> tx;
    if (!IsQuery(id)) {
        tx.emplace(m_Storage);
        if (!tx->Ok()) {
            spdlog::error("request {} of player {} refused: the database cannot be written", id, pid);
            SendError(*p, ptm::UnkownError);
            return true;
        }
    }
    switch (id) {
    case ptm::Cmd_HeartBeat:
        return true;
    case ptm::Cmd_EnterCellReq:
        EnterCell(pid);
        return true;
    case ptm::Cmd_ExitCellReq:
        ExitCell(pid);
        return true;
    case ptm::Cmd_ThrowDiceReq:
        ThrowDice(pid);
        return true;
    case ptm::Cmd_IntoNodeReq:
        IntoNode(pid, static_cast<const ptm::IntoNodeReq&>(m).nodeid());
        return true;
    case ptm::Cmd_BuyHouseReq:
        BuyHouse(pid, static_cast<const ptm::BuyHouseReq&>(m).nodeid());
        return true;
    case ptm::Cmd_BetReq: {
        const auto& r = static_cast<const ptm::BetReq&>(m);
        Bet(pid, r.isbignum(), r.money());
        return true;
    }
    case ptm::Cmd_SetNameReq:
        SetName(pid, static_cast<const ptm::SetNameReq&>(m).playername());
        return true;
    case ptm::Cmd_StockPriceReq: {
        const auto& r = static_cast<const ptm::StockPriceReq&>(m);
        StockPrices(pid, {r.dbids().begin(), r.dbids().end()});
        return true;
    }
    case ptm::Cmd_StockHourHistroyReq:
        StockHistory(pid, static_cast<const ptm::StockHourHistroyReq&>(m).stockid(), false);
        return true;
    case ptm::Cmd_StockDayHistroyReq:
        StockHistory(pid, static_cast<const ptm::StockDayHistroyReq&>(m).stockid(), true);
        return true;
    case ptm::Cmd_RankBoardReq:
        RankBoard(pid, static_cast<const ptm::RankBoardReq&>(m).page());
        return true;
    case ptm::Cmd_MineRankReq:
        MineRank(pid);
        return true;
    case ptm::Cmd_SearchReq:
        Search(pid, static_cast<const ptm::SearchReq&>(m).key());
        return true;
    case ptm::Cmd_PlayerStockReq:
        PlayerStocks(pid);
        return true;
    case ptm::Cmd_BuyStockReq: {
        const auto& r = static_cast<const ptm::BuyStockReq&>(m);
        BuyStock(pid, r.stockid(), r.count());
        return true;
    }
    case ptm::Cmd_SellStockReq: {
        const auto& r = static_cast<const ptm::SellStockReq&>(m);
        SellStock(pid, r.stockid(), r.count());
        return true;
    }
    case ptm::Cmd_AdRewardReq:
        AdReward(pid);
        return true;
    case ptm::Cmd_BrokenReq:
        Broken(pid);
        return true;
    case ptm::Cmd_PlayerRentReq:
        PlayerRent(pid);
        return true;
    case ptm::Cmd_DebugCmd:
        Debug(pid, static_cast<const ptm::DebugCmd&>(m));
        return true;
    case ptm::Cmd_DebugAOIReq:
        DebugAoi(pid);
        return true;
    default:
        return false;
    }
}

// ---- the cell ----

void GameState::EnterCell(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    if (p->InCell) {
        SendError(*p, ptm::InValidRequest);
        return;
    }
    p->InCell = true;
    ptm::EnterCellOk ok;
    ok.set_entityid(p->EntityId);
    ok.set_cellid(1);
    ok.set_mapname("Main");
    ok.set_timestamp(static_cast<uint32_t>(m_Clock.NowMs() / 1000));
    ok.set_mapid(1);
    *ok.mutable_pos() = NodePos(m_Board, p->Rec.GridNode);
    Send(*p, ptm::Cmd_EnterCellOk, ok);

    ptm::wire::EntityAOISInOrder others;
    for (const auto& [oid, other] : m_Players) {
        if (oid != pid && other.InCell) {
            auto* e = others.add_data();
            e->set_key(others.data_size());
            e->set_value(AoiRecord(other, true));
        }
    }
    if (others.data_size() > 0) {
        others.set_num(static_cast<uint32_t>(others.data_size()));
        Send(*p, ptm::Cmd_EntityAOIS, others);
    }
    ptm::wire::EntityAOISInOrder mine;
    mine.set_num(1);
    auto* e = mine.add_data();
    e->set_key(1);
    e->set_value(AoiRecord(*p, true));
    SendToCellExcept(pid, ptm::Cmd_EntityAOIS, mine);
}

void GameState::ExitCell(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    if (!p->InCell) {
        SendError(*p, ptm::InValidRequest);
        return;
    }
    p->InCell = false;
    Send(*p, ptm::Cmd_ExitCellResp, ptm::ExitCellResp());
    ptm::wire::EntityAOISInOrder leave;
    leave.set_num(1);
    auto* e = leave.add_data();
    e->set_key(1);
    e->set_value(AoiRecord(*p, false));
    SendToCellExcept(pid, ptm::Cmd_EntityAOIS, leave);
}

// ---- the turn ----

int GameState::RollDie() {
    return static_cast<int>(std::uniform_int_distribution<int>(1, 6)(m_Rng));
}

void GameState::ReleaseStop(Player& p) {
    p.Rec.StopUntilMs = 0;
    Save(p);
    ptm::EventDoneNotify done;
    done.set_event(ptm::ForceStop);
    Send(p, ptm::Cmd_EventDoneNotify, done);
}

void GameState::ThrowDice(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    const int64_t now = m_Clock.NowMs();
    if (p->Rec.StopUntilMs != 0 && p->Rec.StopUntilMs <= now) {
        ReleaseStop(*p);
    }
    if (!p->InCell || p->Rec.State != ptm::NormalStatus || !p->Rec.IsIntoNode || p->Rec.StopUntilMs != 0) {
        SendError(*p, ptm::RoleStatusInValid);
        return;
    }
    // Below this a player can only watch an ad or give up; the client offers nothing else.
    if (p->Rec.Money < m_Settings.MinDiceMoney) {
        SendError(*p, ptm::MoneyNotEnough);
        return;
    }
    const int steps = p->NextDice != 0 ? std::exchange(p->NextDice, 0) : RollDie();
    const auto start = static_cast<int32_t>(p->Rec.GridNode);
    p->Rec.GridNode = static_cast<uint32_t>((start + steps) % m_Board.Size());
    p->Rec.IsIntoNode = false;
    Save(*p);
    ptm::ThrowDiceResp resp;
    resp.set_entityid(p->EntityId);
    resp.set_start(start);
    resp.set_steps(steps);
    SendToViewers(*p, ptm::Cmd_ThrowDiceResp, resp);
    SyncProps(*p, PGridNode | PIntoNode);
}

bool GameState::Owned(int32_t node) const {
    const HouseRecord& h = m_Houses[static_cast<size_t>(node)];
    return h.Owner != 0 && h.ExpiryMs > m_Clock.NowMs();
}

void GameState::IntoNode(uint64_t pid, int32_t nodeId) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    if (!m_Board.Contains(nodeId) || static_cast<uint32_t>(nodeId) != p->Rec.GridNode) {
        SendError(*p, ptm::RequestParamError);
        return;
    }
    if (p->Rec.IsIntoNode) {
        SendError(*p, ptm::InValidRequest);
        return;
    }
    Storage::Transaction tx(m_Storage);
    const BoardNode& node = m_Board.Node(nodeId);
    const int64_t now = m_Clock.NowMs();
    p->Rec.IsIntoNode = true;
    ptm::IntoNodeResp resp;
    resp.set_nodeid(nodeId);
    resp.set_nodetype(static_cast<ptm::EMapNode>(node.Type));
    resp.set_event(ptm::NoneNodeEvent);
    uint32_t changed = PIntoNode;
    Player* paidOwner = nullptr;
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
        resp.set_ownername(NameOf(h.Owner));
        resp.set_time(h.ExpiryMs / 1000);
        if (h.Owner == pid) {
            break;
        }
        // Rent never takes more than the payer has, and the owner gets exactly what was paid.
        paid = std::min<double>(node.Rent, std::max(0.0, p->Rec.Money));
        p->Rec.Money -= paid;
        changed |= PMoney;
        resp.set_paymoney(static_cast<float>(paid));
        paidOwner = Find(h.Owner);
        break;
    }
    case ptm::Trap:
        if (node.HasEvent(ptm::ForceStop)) {
            resp.set_event(ptm::ForceStop);
            resp.set_time(node.Time1);
            p->Rec.StopUntilMs = now + static_cast<int64_t>(std::max(0, node.Time1)) * 1000;
        } else if (node.HasEvent(ptm::Fine)) {
            const double fine = std::min<double>(std::max(0.0f, node.Money1), std::max(0.0, p->Rec.Money));
            p->Rec.Money -= fine;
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
            p->Rec.Money += reward;
            changed |= PMoney;
            resp.set_event(ptm::Reward);
            resp.set_reward(static_cast<float>(reward));
            resp.set_content(kRewardText);
        }
        break;
    case ptm::Casino:
        resp.set_event(ptm::ShowBtn);
        break;
    default:
        break;
    }
    Save(*p);
    if (paidOwner != nullptr) {
        // Away owners collect later through the rent request; computer players collect at once.
        if (paidOwner->Online || paidOwner->Rec.IsAi) {
            paidOwner->Rec.Money += paid;
        } else {
            paidOwner->Rec.PendingRent += paid;
        }
        Save(*paidOwner);
    }
    Send(*p, ptm::Cmd_IntoNodeResp, resp);
    SyncProps(*p, changed);
    if (paidOwner != nullptr && paidOwner->Online) {
        ptm::MoneyFromOtherNotify note;
        note.set_othername(p->Rec.Name);
        note.set_money(static_cast<float>(paid));
        Send(*paidOwner, ptm::Cmd_MoneyFromOtherNotify, note);
        SyncProps(*paidOwner, PMoney);
    }
}

void GameState::BuyHouse(uint64_t pid, int32_t nodeId) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::BuyHouseResp resp;
    auto fail = [&](ptm::ESrvErrCode code) {
        resp.set_err(code);
        Send(*p, ptm::Cmd_BuyHouseResp, resp);
    };
    if (!m_Board.Contains(nodeId)) {
        return fail(ptm::RequestParamError);
    }
    const BoardNode& node = m_Board.Node(nodeId);
    if (node.Type != ptm::Build || static_cast<uint32_t>(nodeId) != p->Rec.GridNode || !p->Rec.IsIntoNode ||
        Owned(nodeId)) {
        return fail(ptm::InValidRequest);
    }
    if (p->Rec.Money < node.Price) {
        return fail(ptm::MoneyNotEnough);
    }
    Storage::Transaction tx(m_Storage);
    p->Rec.Money -= node.Price;
    Save(*p);
    HouseRecord& h = m_Houses[static_cast<size_t>(nodeId)];
    h.Owner = pid;
    h.ExpiryMs = m_Clock.NowMs() + m_Settings.HouseOwnershipMs;
    m_Storage.SaveHouse(h);
    resp.set_err(ptm::NoneError);
    resp.set_ownername(p->Rec.Name);
    resp.set_rent(node.Rent);
    Send(*p, ptm::Cmd_BuyHouseResp, resp);
    SyncProps(*p, PMoney);
}

void GameState::Bet(uint64_t pid, bool isBig, float money) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    if (!std::isfinite(money) || money <= 0) {
        SendError(*p, ptm::RequestParamError);
        return;
    }
    if (!m_Board.Contains(static_cast<int32_t>(p->Rec.GridNode)) ||
        m_Board.Node(static_cast<int32_t>(p->Rec.GridNode)).Type != ptm::Casino || !p->Rec.IsIntoNode) {
        SendError(*p, ptm::InValidRequest);
        return;
    }
    if (money > p->Rec.Money) {
        SendError(*p, ptm::MoneyNotEnough);
        return;
    }
    const int die = RollDie();
    const bool win = isBig ? die >= 4 : die <= 3;
    p->Rec.Money += win ? money : -static_cast<double>(money);
    Save(*p);
    ptm::BetResp resp;
    resp.set_iswin(win);
    resp.set_dicenum(die);
    resp.set_money(win ? money : -money);
    Send(*p, ptm::Cmd_BetResp, resp);
    SyncProps(*p, PMoney);
}

// ---- names ----

void GameState::SetName(uint64_t pid, const std::string& name) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::SetNameResp resp;
    const int len = NameLength(name);
    if (len < 2 || len > 6) {
        resp.set_err(ptm::ErrorNameLen);
        Send(*p, ptm::Cmd_SetNameResp, resp);
        return;
    }
    auto it = m_ByName.find(name);
    if (it != m_ByName.end() && it->second != pid) {
        resp.set_err(ptm::NameAlreadyExist);
        Send(*p, ptm::Cmd_SetNameResp, resp);
        return;
    }
    if (!p->Rec.Name.empty()) {
        m_ByName.erase(p->Rec.Name);
    }
    p->Rec.Name = name;
    m_ByName[name] = pid;
    Save(*p);
    resp.set_err(ptm::NoneError);
    resp.set_playername(name);
    Send(*p, ptm::Cmd_SetNameResp, resp);
    SyncProps(*p, PName);
}

const std::string& GameState::NameOf(uint64_t pid) const {
    static const std::string none;
    auto it = m_Players.find(pid);
    return it == m_Players.end() ? none : it->second.Rec.Name;
}

// ---- stocks ----

void GameState::MovePrice(StockRecord& s, double newPrice) {
    s.Price = newPrice;
    const int hour = static_cast<int>((m_Clock.NowMs() / kHourMs) % 24);
    s.Hours[static_cast<size_t>(hour)] = static_cast<float>(newPrice);
    SaveStock(s);
    m_Storage.SaveHourPrice(s.Id, hour, static_cast<float>(newPrice));
}

void GameState::StockPrices(uint64_t pid, const std::vector<uint64_t>& ids) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::StockPriceResp resp;
    for (size_t i = 0; i < ids.size() && i < kMaxPriceIds; ++i) {
        if (const StockRecord* s = FindStock(ids[i])) {
            (*resp.mutable_items())[ids[i]] = static_cast<float>(s->Price);
        }
    }
    Send(*p, ptm::Cmd_StockPriceResp, resp);
}

void GameState::StockHistory(uint64_t pid, uint64_t stockId, bool days) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    // Both answers are the stock's name and a row of prices; an unknown stock gets an empty one.
    auto send = [&](auto resp, uint16_t id) {
        if (const StockRecord* s = FindStock(stockId)) {
            if (days) {
                // The closed days, then today at the current price.
                for (float v : s->Days) {
                    resp.add_prices(v);
                }
                resp.add_prices(static_cast<float>(s->Price));
            } else {
                for (float v : s->Hours) {
                    resp.add_prices(v);
                }
            }
            resp.set_stockname(NameOf(stockId));
        }
        Send(*p, id, resp);
    };
    if (days) {
        send(ptm::StockDayHistroyResp(), ptm::Cmd_StockDayHistroyResp);
    } else {
        send(ptm::StockHourHistroyResp(), ptm::Cmd_StockHourHistroyResp);
    }
}

std::vector<const StockRecord*> GameState::Ranked() const {
    std::vector<const StockRecord*> out;
    for (const auto& [id, s] : m_Stocks) {
        if (!NameOf(id).empty()) {
            out.push_back(&s);
        }
    }
    std::sort(out.begin(), out.end(), [](const StockRecord* a, const StockRecord* b) {
        return a->Price != b->Price ? a->Price > b->Price : a->Id < b->Id;
    });
    return out;
}

void GameState::FillRankItem(const StockRecord& s, uint32_t index, ptm::RankBoardItem& item) const {
    item.set_dbid(s.Id);
    item.set_index(index);
    item.set_playername(NameOf(s.Id));
    item.set_price(static_cast<float>(s.Price));
    item.set_baseprice(static_cast<float>(s.BasePrice));
}

void GameState::RankBoard(uint64_t pid, uint32_t page) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    const auto ranked = Ranked();
    const uint32_t size = std::max<uint32_t>(1, m_Settings.RankPageSize);
    const uint32_t total = std::max<uint32_t>(1, static_cast<uint32_t>((ranked.size() + size - 1) / size));
    page = std::clamp<uint32_t>(page, 1, total);
    ptm::RankBoardResp resp;
    resp.set_page(static_cast<int32_t>(page));
    resp.set_totalpage(static_cast<int32_t>(total));
    for (size_t i = (page - 1) * size; i < ranked.size() && i < page * size; ++i) {
        FillRankItem(*ranked[i], static_cast<uint32_t>(i + 1), *resp.add_items());
    }
    Send(*p, ptm::Cmd_RankBoardResp, resp);
}

void GameState::MineRank(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::MineRankResp resp;
    const auto ranked = Ranked();
    uint32_t index = 0;
    for (size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i]->Id == pid) {
            index = static_cast<uint32_t>(i + 1);
        }
    }
    if (const StockRecord* s = FindStock(pid)) {
        FillRankItem(*s, index, *resp.mutable_data());
    }
    Send(*p, ptm::Cmd_MineRankResp, resp);
}

void GameState::Search(uint64_t pid, const std::string& key) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::SearchResp resp;
    resp.set_key(key);
    if (!key.empty() && key.size() <= kMaxSearchKey) {
        const auto ranked = Ranked();
        for (size_t i = 0; i < ranked.size() && static_cast<uint32_t>(resp.items_size()) < m_Settings.RankPageSize;
             ++i) {
            if (NameOf(ranked[i]->Id).find(key) != std::string::npos) {
                FillRankItem(*ranked[i], static_cast<uint32_t>(i + 1), *resp.add_items());
            }
        }
    }
    Send(*p, ptm::Cmd_SearchResp, resp);
}

void GameState::FillStockItem(uint64_t pid, uint64_t stockId, ptm::PlayerStockItem& item) const {
    item.set_stockid(stockId);
    item.set_stockname(NameOf(stockId));
    if (const StockRecord* s = FindStock(stockId)) {
        item.set_price(static_cast<float>(s->Price));
        item.set_isbroken(s->Broken);
    }
    auto it = m_Holdings.find({pid, stockId});
    if (it != m_Holdings.end()) {
        item.set_count(it->second.Count);
        item.set_buyprice(static_cast<float>(it->second.BuyPrice));
    }
}

void GameState::PlayerStocks(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    ptm::PlayerStockResp resp;
    for (auto it = m_Holdings.lower_bound({pid, 0}); it != m_Holdings.end() && it->first.first == pid; ++it) {
        FillStockItem(pid, it->first.second, *resp.add_items());
    }
    Send(*p, ptm::Cmd_PlayerStockResp, resp);
}

void GameState::AnswerDeal(const Player& p, uint64_t stockId, bool buy, int32_t count, int32_t err) {
    ptm::DealStockResp resp;
    resp.set_stockid(stockId);
    resp.set_isbuy(buy);
    resp.set_err(static_cast<ptm::ESrvErrCode>(err));
    resp.set_resultmoney(static_cast<float>(p.Rec.Money));
    if (err != ptm::NoneError) {
        Send(p, ptm::Cmd_DealStockResp, resp);
        return;
    }
    resp.set_changecount(count);
    FillStockItem(p.Rec.Id, stockId, *resp.mutable_stock());
    Send(p, ptm::Cmd_DealStockResp, resp);
    SyncProps(p, PMoney);
}

void GameState::BuyStock(uint64_t pid, uint64_t stockId, int32_t count) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    auto fail = [&](ptm::ESrvErrCode code) { AnswerDeal(*p, stockId, true, count, code); };
    if (count <= 0 || count > m_Settings.MaxTradeCount) {
        return fail(ptm::ErrorCount);
    }
    auto sit = m_Stocks.find(stockId);
    if (sit == m_Stocks.end() || sit->second.Broken) {
        return fail(ptm::NoStock);
    }
    StockRecord& s = sit->second;
    const int32_t held = HoldingCount(pid, stockId);
    if (held > std::numeric_limits<int32_t>::max() - count) {
        return fail(ptm::ErrorCount);
    }
    // Each share moves the price one step, so buying and selling back at once never makes money.
    const double cap = s.BasePrice * 1000;
    double price = s.Price;
    double cost = 0;
    for (int32_t i = 0; i < count; ++i) {
        cost += price;
        price = std::min(cap, price * (1 + m_Settings.PriceStep));
    }
    if (cost > p->Rec.Money) {
        return fail(ptm::MoneyNotEnough);
    }
    Storage::Transaction tx(m_Storage);
    p->Rec.Money -= cost;
    Save(*p);
    HoldingRecord& h = m_Holdings[{pid, stockId}];
    h.Player = pid;
    h.Stock = stockId;
    h.BuyPrice = (h.BuyPrice * h.Count + cost) / (h.Count + count);
    h.Count += count;
    m_Storage.SaveHolding(h);
    MovePrice(s, price);
    AnswerDeal(*p, stockId, true, count, ptm::NoneError);
}

void GameState::SellStock(uint64_t pid, uint64_t stockId, int32_t count) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    auto fail = [&](ptm::ESrvErrCode code) { AnswerDeal(*p, stockId, false, count, code); };
    if (count <= 0 || count > m_Settings.MaxTradeCount) {
        return fail(ptm::ErrorCount);
    }
    auto sit = m_Stocks.find(stockId);
    auto hit = m_Holdings.find({pid, stockId});
    if (sit == m_Stocks.end() || sit->second.Broken || hit == m_Holdings.end() || hit->second.Count == 0) {
        return fail(ptm::NoStock);
    }
    HoldingRecord& h = hit->second;
    if (count > h.Count) {
        return fail(ptm::ErrorCount);
    }
    StockRecord& s = sit->second;
    const double floor = s.BasePrice * 0.01;
    double price = s.Price;
    double proceeds = 0;
    for (int32_t i = 0; i < count; ++i) {
        price = std::max(floor, price / (1 + m_Settings.PriceStep));
        proceeds += price;
    }
    proceeds *= 1 - m_Settings.SellFee;
    Storage::Transaction tx(m_Storage);
    p->Rec.Money += proceeds;
    Save(*p);
    h.Count -= count;
    m_Storage.SaveHolding(h);
    MovePrice(s, price);
    AnswerDeal(*p, stockId, false, count, ptm::NoneError);
    if (h.Count == 0) {
        m_Holdings.erase(hit);
    }
}

// ---- money from outside the board ----

void GameState::RefreshAdDay(Player& p) {
    const int64_t today = m_Clock.NowMs() / kDayMs;
    if (p.Rec.AdRewardTimes != 0 && p.Rec.LastAdRewardTime * 1000 / kDayMs != today) {
        p.Rec.AdRewardTimes = 0;
        Save(p);
    }
}

void GameState::AdReward(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    RefreshAdDay(*p);
    ptm::AdRewardResp resp;
    if (p->Rec.AdRewardTimes >= m_Settings.AdRewardLimit) {
        resp.set_err(ptm::AdRewardLimit);
        Send(*p, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    p->Rec.Money += m_Settings.AdRewardMoney;
    p->Rec.AdRewardTimes += 1;
    p->Rec.LastAdRewardTime = m_Clock.NowMs() / 1000;
    Save(*p);
    resp.set_err(ptm::NoneError);
    resp.set_money(static_cast<float>(m_Settings.AdRewardMoney));
    Send(*p, ptm::Cmd_AdRewardResp, resp);
    SyncProps(*p, PMoney | PAdTimes | PLastAd);
}

void GameState::Broken(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    // Only a player who can no longer throw may give up; otherwise this would mint the start money.
    if (p->Rec.Money >= m_Settings.MinDiceMoney) {
        SendError(*p, ptm::InValidRequest);
        return;
    }
    Storage::Transaction tx(m_Storage);
    p->Rec.Money = m_Settings.StartMoney;
    p->Rec.GridNode = 0;
    p->Rec.IsIntoNode = true;
    p->Rec.StopUntilMs = 0;
    Save(*p);
    for (auto& h : m_Houses) {
        if (h.Owner == pid) {
            h.Owner = 0;
            h.ExpiryMs = 0;
            m_Storage.SaveHouse(h);
        }
    }
    if (auto it = m_Stocks.find(pid); it != m_Stocks.end()) {
        it->second.Broken = true;
        SaveStock(it->second);
    }
    Send(*p, ptm::Cmd_BrokenNotify, ptm::BrokenNotify());
    SyncProps(*p, PMoney | PGridNode | PIntoNode);
}

void GameState::PlayerRent(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    const double rent = p->Rec.PendingRent;
    p->Rec.Money += rent;
    p->Rec.PendingRent = 0;
    Save(*p);
    ptm::PlayerRentResp resp;
    resp.set_money(static_cast<float>(rent));
    Send(*p, ptm::Cmd_PlayerRentResp, resp);
    if (rent > 0) {
        SyncProps(*p, PMoney);
    }
}

// ---- debugging ----

void GameState::Debug(uint64_t pid, const ptm::DebugCmd& cmd) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    // The token ships with every client, so it proves nothing; only a server started for debugging takes them.
    if (!m_Settings.DebugCommands) {
        spdlog::warn("debug command \"{}\" refused for player {} ({}): debug commands are disabled",
                     Printable(cmd.cmd()), pid, Printable(p->Rec.Name));
        return;
    }
    // Compared in full whatever the mismatch, so timing does not reveal the token.
    const std::string& want = m_Settings.DebugToken;
    const std::string& got = cmd.token();
    unsigned diff = want.size() != got.size() ? 1u : 0u;
    for (size_t i = 0; i < got.size(); ++i) {
        diff |=
            static_cast<unsigned char>(got[i]) ^ static_cast<unsigned char>(want[i % std::max<size_t>(1, want.size())]);
    }
    if (diff != 0 || want.empty()) {
        spdlog::warn("debug command refused for player {}: wrong token", pid);
        return;
    }
    if (cmd.cmd() == "Money") {
        p->Rec.Money += 10000;
        Save(*p);
        SyncProps(*p, PMoney);
    } else if (cmd.cmd() == "GetMoney") {
        SyncProps(*p, PMoney);
    } else if (cmd.cmd() == "SetPos") {
        p->Rec.GridNode = static_cast<uint32_t>(cmd.val() % static_cast<uint64_t>(m_Board.Size()));
        p->Rec.IsIntoNode = false;
        Save(*p);
        SyncProps(*p, PGridNode | PIntoNode);
    } else if (cmd.cmd() == "Dice") {
        // Tests steer a walk with it; a die shows 1 to 6.
        p->NextDice = static_cast<int>(std::clamp<uint64_t>(cmd.val(), 1, 6));
    } else if (cmd.cmd() == "PlayerTower") {
        spdlog::info(
            "debug: player {} on node {}, {} players in the cell", pid, p->Rec.GridNode,
            std::count_if(m_Players.begin(), m_Players.end(), [](const auto& kv) { return kv.second.InCell; }));
    } else {
        SendError(*p, ptm::InValidRequest);
    }
}

void GameState::DebugAoi(uint64_t pid) {
    Player* p = Find(pid);
    if (p == nullptr) {
        return;
    }
    // One cell holds the whole board.
    ptm::DebugAOIResp resp;
    resp.set_width(m_Board.Width());
    resp.set_hegith(m_Board.Height());
    resp.set_gridwidthnum(1);
    resp.set_gridheightnum(1);
    resp.set_aoidist(std::max(m_Board.Width(), m_Board.Height()));
    Send(*p, ptm::Cmd_DebugAOIResp, resp);
}

// ---- time ----

void GameState::Tick() {
    const int64_t now = m_Clock.NowMs();
    for (auto& [pid, p] : m_Players) {
        if (p.Rec.StopUntilMs != 0 && p.Rec.StopUntilMs <= now) {
            ReleaseStop(p);
        }
    }
    for (auto& h : m_Houses) {
        if (h.Owner != 0 && h.ExpiryMs <= now) {
            h.Owner = 0;
            h.ExpiryMs = 0;
            m_Storage.SaveHouse(h);
        }
    }
    const int64_t hour = now / kHourMs;
    if (hour != m_LastHour) {
        Storage::Transaction tx(m_Storage);
        const bool newDay = m_LastHour >= 0 && hour / 24 != m_LastHour / 24;
        for (auto& [id, s] : m_Stocks) {
            if (newDay) {
                s.Days.push_back(static_cast<float>(s.Price));
                if (s.Days.size() > kMaxDays) {
                    s.Days.erase(s.Days.begin());
                }
                m_Storage.SaveDayPrice(id, m_LastHour / 24, static_cast<float>(s.Price));
            }
            s.Hours[static_cast<size_t>(hour % 24)] = static_cast<float>(s.Price);
            m_Storage.SaveHourPrice(id, static_cast<int>(hour % 24), static_cast<float>(s.Price));
        }
        m_LastHour = hour;
        m_Storage.SaveMeta("last_hour", hour);
    }
    if (!m_Ai.empty() && now - m_LastAiTurnMs >= m_Settings.AiTurnIntervalMs) {
        m_LastAiTurnMs = now;
        for (uint64_t id : m_Ai) {
            AiTurn(m_Players[id]);
        }
    }
}

void GameState::AiTurn(Player& p) {
    if (p.Rec.StopUntilMs != 0) {
        return;
    }
    const uint64_t pid = p.Rec.Id;
    if (p.Rec.Money < m_Settings.MinDiceMoney) {
        Broken(pid);
        return;
    }
    if (!p.Rec.IsIntoNode) {
        IntoNode(pid, static_cast<int32_t>(p.Rec.GridNode));
    }
    ThrowDice(pid);
    IntoNode(pid, static_cast<int32_t>(p.Rec.GridNode));
    const BoardNode& node = m_Board.Node(static_cast<int32_t>(p.Rec.GridNode));
    // Keep a reserve so that a computer player does not spend itself into bankruptcy at once.
    if (node.Type == ptm::Build && !Owned(node.Id) && p.Rec.Money >= node.Price + 1000) {
        BuyHouse(pid, node.Id);
    }
    AiTrade(p);
}

void GameState::AiTrade(const Player& p) {
    std::vector<AiTrader::Quote> quotes;
    for (const auto& [id, s] : m_Stocks) {
        if (s.Broken || NameOf(id).empty()) {
            continue;
        }
        const auto held = m_Holdings.find({p.Rec.Id, id});
        quotes.push_back({id, s.Price, held != m_Holdings.end() ? held->second.Count : 0,
                          held != m_Holdings.end() ? held->second.BuyPrice : 0});
    }
    for (const AiTrader::Order& order : m_AiTrader.Turn(p.Rec.Id, p.Rec.Money, quotes)) {
        if (order.Buy) {
            BuyStock(p.Rec.Id, order.Stock, order.Count);
        } else {
            SellStock(p.Rec.Id, order.Stock, order.Count);
        }
    }
}

// ---- queries ----

const StockRecord* GameState::FindStock(uint64_t id) const {
    auto it = m_Stocks.find(id);
    return it == m_Stocks.end() ? nullptr : &it->second;
}

int32_t GameState::HoldingCount(uint64_t pid, uint64_t stockId) const {
    auto it = m_Holdings.find({pid, stockId});
    return it == m_Holdings.end() ? 0 : it->second.Count;
}

} // namespace rb::server
