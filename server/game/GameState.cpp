#include "server/game/GameState.h"

#include "server/game/Printable.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"
#include "rpcMsg.pb.h"

#include <algorithm>
#include <spdlog/spdlog.h>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace rb::server {

namespace {

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// Characters of a UTF-8 name; -1 for bytes that are not UTF-8 or for control characters, which would let a
// name rewrite the line it is shown or logged on.
int NameLength(std::string_view s) {
    int count = 0;
    for (size_t i = 0; i < s.size(); ++count) {
        const Utf8Char ch = DecodeUtf8(s.substr(i));
        if (ch.Length == 0 || IsControlCharacter(ch.Code)) {
            return -1;
        }
        i += ch.Length;
    }
    return count;
}

} // namespace

GameState::GameState(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
                     IMessageSink& sink)
    : m_Settings(settings), m_Board(board), m_Storage(storage), m_Clock(clock), m_Group(storage, sink),
      m_Cluster(settings.ClusterRole == "game"),
      // The shard map: game process k of n numbers its cells k + 1, k + 1 + n, ...
      m_Cells(board, clock, m_Group, settings.CellCapacity, m_Cluster ? settings.ClusterNode + 1 : 1,
              m_Cluster ? settings.ClusterNodes : 1),
      m_Rules(settings, board, storage, clock, m_Roster, m_Cells, m_Cluster ? &m_Shared : nullptr),
      m_Market(settings, storage, clock, m_Roster, m_Cells, m_Cluster ? &m_Shared : nullptr) {
    for (auto& rec : m_Storage.LoadPlayers()) {
        ServerPlayer p;
        p.Rec = std::move(rec);
        p.Hosted = !m_Cluster;
        ServerPlayer& added = m_Roster.Add(std::move(p));
        // A board edited between runs may have fewer nodes; nobody may stand off the ring.
        if (added.Hosted && !m_Board.Contains(static_cast<int32_t>(added.Rec.GridNode))) {
            added.Rec.GridNode = 0;
            added.Rec.IsIntoNode = true;
            m_Storage.SavePlayer(added.Rec);
        }
    }
    m_LastAiTurnMs = m_Clock.NowMs();
    // Stocks of players who gave up before their holders were paid out on it.
    m_Market.SettleBroken();
}

// ---- players and connections ----

uint64_t GameState::NewPlayer(const std::string& userKey, bool ai) {
    Storage::Transaction tx(m_Storage);
    ServerPlayer p;
    p.Rec.Id = m_Storage.InsertPlayer(userKey);
    if (p.Rec.Id == 0) {
        return 0;
    }
    p.Rec.UserKey = userKey;
    p.Rec.IsAi = ai;
    p.Rec.Money = m_Settings.StartMoney;
    // In a cluster the player connects to whichever game process the gateway picks.
    p.Hosted = ai || !m_Cluster;
    m_Storage.SavePlayer(p.Rec);
    StockRecord stock = m_Market.Issue(p.Rec.Id);
    if (!tx.Ok()) {
        return 0; // rolled back whole: a player without a row would lose everything on the next start
    }
    m_Market.List(std::move(stock));
    if (m_Cluster) {
        m_Shared.Players.push_back(p.Rec.Id);
    }
    return m_Roster.Add(std::move(p)).Rec.Id;
}

std::optional<uint64_t> GameState::RegisterUser(const std::string& userKey) {
    const uint64_t known = m_Roster.ByUserKey(userKey);
    if (known == 0) {
        // The login answers with the id at once, outside any group: it is stored first.
        m_Group.Join(0);
        const uint64_t id = NewPlayer(userKey, false);
        m_Group.Leave();
        const bool stored = m_Group.Commit();
        return id != 0 && stored ? std::optional<uint64_t>(id) : std::nullopt;
    }
    // Computer players are played by the server; nobody logs in as one.
    return m_Roster.Find(known)->Rec.IsAi ? 0 : known;
}

void GameState::AddAiPlayers(int count) {
    // Computer players of earlier runs come back first, oldest first; those beyond the count stay out.
    const auto wanted = static_cast<size_t>(std::max(0, count));
    m_Group.Join(0);
    for (const auto& [id, p] : m_Roster.All()) {
        if (m_Ai.size() < wanted && p.Rec.IsAi && std::find(m_Ai.begin(), m_Ai.end(), id) == m_Ai.end()) {
            m_Ai.push_back(id);
        }
    }
    for (int n = 1; m_Ai.size() < wanted; ++n) {
        const std::string key = "ai:" + std::to_string(n);
        if (m_Roster.ByUserKey(key) == 0) {
            const uint64_t id = NewPlayer(key, true);
            if (id == 0) {
                spdlog::error("computer player {} cannot be stored; the cell has {} of them", n, m_Ai.size());
                break;
            }
            m_Ai.push_back(id);
        }
    }
    for (size_t i = 0; i < m_Ai.size(); ++i) {
        ServerPlayer& p = *m_Roster.Find(m_Ai[i]);
        if (p.InCell) {
            continue;
        }
        // Computer names are unique by construction, but a human may have taken one first.
        for (size_t n = i + 1; p.Rec.Name.empty(); n += m_Ai.size()) {
            const std::string name = "电脑" + std::to_string(n);
            if (m_Roster.ByName(name) == 0) {
                Rename(p, name);
            }
        }
        p.EntityId = m_NextEntityId++;
        p.Hosted = true;
        m_Cells.Place(p);
    }
    m_Group.Leave();
}

bool GameState::HasPlayer(uint64_t playerId) {
    return Know(playerId) != nullptr;
}

ServerPlayer* GameState::Know(uint64_t playerId) {
    if (ServerPlayer* p = m_Roster.Find(playerId); p != nullptr || !m_Cluster) {
        return p;
    }
    // A player another process made since this one loaded the roster.
    auto rec = m_Storage.LoadPlayer(playerId);
    if (!rec) {
        return nullptr;
    }
    ServerPlayer p;
    p.Rec = std::move(*rec);
    StockRecord stock;
    stock.Id = playerId;
    stock.BasePrice = stock.Price = m_Settings.StockBasePrice;
    stock.Hours.fill(static_cast<float>(stock.Price));
    m_Market.List(std::move(stock));
    ServerPlayer& added = m_Roster.Add(std::move(p));
    if (!added.Rec.Name.empty()) {
        m_Market.Named(playerId, "");
    }
    return &added;
}

void GameState::Host(ServerPlayer& p) {
    // Its row as stored: another process held it until now, or pays it rent while it is away.
    if (auto rec = m_Storage.LoadPlayer(p.Rec.Id)) {
        if (rec->Name != p.Rec.Name) {
            const std::string old = p.Rec.Name;
            m_Roster.Rename(p, rec->Name);
            m_Market.Named(p.Rec.Id, old);
        }
        p.Rec = std::move(*rec);
    }
    m_Market.Reload(p.Rec.Id, m_Storage.LoadHoldingsOf(p.Rec.Id));
    p.Hosted = true;
}

uint64_t GameState::Connect(uint64_t playerId, uint32_t source) {
    ServerPlayer* p = Know(playerId);
    if (p == nullptr || p->Rec.IsAi) {
        return 0;
    }
    m_Group.Join(playerId);
    // A connection replacing another takes the pawn out of the cell first, so nobody keeps a stale pawn.
    Disconnect(playerId);
    if (m_Cluster) {
        Host(*p);
    }
    p->Online = true;
    p->EntityId = m_NextEntityId++;
    RefreshAdDay(*p);

    ptm::ClientVertifySucceedRet ok;
    ok.set_source(source);
    ok.set_uid(playerId);
    ok.set_sourceid(p->EntityId);
    m_Cells.Send(*p, ptm::Cmd_ClientVertifySucceedRet, ok);

    const PropertyBlob blob = Cells::Blob(*p, PAll);
    ptm::MRolePropsSyncClient props;
    props.set_entityid(p->EntityId);
    props.set_entitydbid(playerId);
    props.set_num(blob.Num());
    props.set_data(blob.Data());
    m_Cells.Send(*p, ptm::Cmd_MRolePropsSyncClient, props);

    ptm::SrvTimeRes lobby;
    lobby.set_servertime(m_Clock.NowMs());
    m_Cells.Send(*p, ptm::Cmd_SrvTimeRes, lobby);
    m_Group.Leave();
    return p->EntityId;
}

void GameState::Disconnect(uint64_t playerId) {
    ServerPlayer* p = m_Roster.Find(playerId);
    if (p == nullptr || !p->Online) {
        return;
    }
    if (p->InCell) {
        m_Group.Join(0);
        m_Cells.Exit(*p);
        m_Group.Leave();
    }
    p->Online = false;
    if (m_Cluster) {
        p->Hosted = false; // the gateway may place it in another process next
    }
}

// ---- dispatch ----

const GameState::Route* GameState::FindRoute(uint16_t id) {
    using M = google::protobuf::Message;
    // Each handler gets the player already found; a cast is safe because the gateway parses a body by its id.
    static const std::unordered_map<uint16_t, Route> routes = {
        {ptm::Cmd_HeartBeat, {true, [](GameState&, ServerPlayer&, const M&) {}}},
        {ptm::Cmd_EnterCellReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.m_Cells.Enter(p); }}},
        {ptm::Cmd_ExitCellReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.m_Cells.Exit(p); }}},
        {ptm::Cmd_ThrowDiceReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.m_Rules.ThrowDice(p); }}},
        {ptm::Cmd_IntoNodeReq,
         {false, [](GameState& g, ServerPlayer& p,
                    const M& m) { g.m_Rules.IntoNode(p, static_cast<const ptm::IntoNodeReq&>(m).nodeid()); }}},
        {ptm::Cmd_BuyHouseReq,
         {false, [](GameState& g, ServerPlayer& p,
                    const M& m) { g.m_Rules.BuyHouse(p, static_cast<const ptm::BuyHouseReq&>(m).nodeid()); }}},
        {ptm::Cmd_BetReq,
         {false,
          [](GameState& g, ServerPlayer& p, const M& m) {
              const auto& r = static_cast<const ptm::BetReq&>(m);
              g.m_Rules.Bet(p, r.isbignum(), r.money());
          }}},
        {ptm::Cmd_SetNameReq,
         {false, [](GameState& g, ServerPlayer& p,
                    const M& m) { g.SetName(p, static_cast<const ptm::SetNameReq&>(m).playername()); }}},
        {ptm::Cmd_StockPriceReq,
         {true,
          [](GameState& g, ServerPlayer& p, const M& m) {
              const auto& r = static_cast<const ptm::StockPriceReq&>(m);
              g.m_Market.Prices(p, {r.dbids().begin(), r.dbids().end()});
          }}},
        {ptm::Cmd_StockHourHistroyReq,
         {true,
          [](GameState& g, ServerPlayer& p, const M& m) {
              g.m_Market.History(p, static_cast<const ptm::StockHourHistroyReq&>(m).stockid(), false);
          }}},
        {ptm::Cmd_StockDayHistroyReq,
         {true,
          [](GameState& g, ServerPlayer& p, const M& m) {
              g.m_Market.History(p, static_cast<const ptm::StockDayHistroyReq&>(m).stockid(), true);
          }}},
        {ptm::Cmd_RankBoardReq,
         {true, [](GameState& g, ServerPlayer& p,
                   const M& m) { g.m_Market.RankBoard(p, static_cast<const ptm::RankBoardReq&>(m).page()); }}},
        {ptm::Cmd_MineRankReq, {true, [](GameState& g, ServerPlayer& p, const M&) { g.m_Market.MineRank(p); }}},
        {ptm::Cmd_SearchReq,
         {true, [](GameState& g, ServerPlayer& p,
                   const M& m) { g.m_Market.Search(p, static_cast<const ptm::SearchReq&>(m).key()); }}},
        {ptm::Cmd_PlayerStockReq, {true, [](GameState& g, ServerPlayer& p, const M&) { g.m_Market.Holdings(p); }}},
        {ptm::Cmd_BuyStockReq,
         {false,
          [](GameState& g, ServerPlayer& p, const M& m) {
              const auto& r = static_cast<const ptm::BuyStockReq&>(m);
              g.m_Market.Buy(p, r.stockid(), r.count());
          }}},
        {ptm::Cmd_SellStockReq,
         {false,
          [](GameState& g, ServerPlayer& p, const M& m) {
              const auto& r = static_cast<const ptm::SellStockReq&>(m);
              g.m_Market.Sell(p, r.stockid(), r.count());
          }}},
        {ptm::Cmd_AdRewardReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.AdReward(p); }}},
        {ptm::Cmd_BrokenReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.Broken(p); }}},
        {ptm::Cmd_PlayerRentReq, {false, [](GameState& g, ServerPlayer& p, const M&) { g.PlayerRent(p); }}},
        {ptm::Cmd_DebugCmd,
         {false, [](GameState& g, ServerPlayer& p, const M& m) { g.Debug(p, static_cast<const ptm::DebugCmd&>(m)); }}},
        {ptm::Cmd_DebugAOIReq, {true, [](GameState& g, ServerPlayer& p, const M&) { g.DebugAoi(p); }}},
    };
    auto it = routes.find(id);
    return it == routes.end() ? nullptr : &it->second;
}

bool GameState::Handle(uint64_t pid, uint16_t id, const google::protobuf::Message& m) {
    ServerPlayer* p = m_Roster.Find(pid);
    const Route* route = FindRoute(id);
    if (p == nullptr || route == nullptr) {
        return false;
    }
    // Every change of a request goes into the group's transaction, joined before the request changes
    // anything, so a database that cannot be written refuses the request instead of answering it from memory
    // alone. A query changes nothing; its answer still waits behind the frames of an open group.
    if (route->Query) {
        route->Run(*this, *p, m);
        return true;
    }
    if (!m_Group.Join(pid)) {
        spdlog::error("request {} of player {} refused: the database cannot be written", id, pid);
        m_Cells.SendError(*p, ptm::UnkownError);
    } else {
        route->Run(*this, *p, m);
    }
    m_Group.Leave();
    return true;
}

// ---- names ----

void GameState::SetName(ServerPlayer& p, const std::string& name) {
    ptm::SetNameResp resp;
    const int len = NameLength(name);
    if (len < 2 || len > 6) {
        resp.set_err(ptm::ErrorNameLen);
        m_Cells.Send(p, ptm::Cmd_SetNameResp, resp);
        return;
    }
    const uint64_t holder = m_Roster.ByName(name);
    if (holder != 0 && holder != p.Rec.Id) {
        resp.set_err(ptm::NameAlreadyExist);
        m_Cells.Send(p, ptm::Cmd_SetNameResp, resp);
        return;
    }
    Rename(p, name);
    resp.set_err(ptm::NoneError);
    resp.set_playername(name);
    m_Cells.Send(p, ptm::Cmd_SetNameResp, resp);
    m_Cells.SyncProps(p, PName);
}

void GameState::Rename(ServerPlayer& p, const std::string& name) {
    const std::string old = p.Rec.Name;
    m_Roster.Rename(p, name);
    m_Market.Named(p.Rec.Id, old);
    m_Storage.SaveName(p.Rec);
    if (m_Cluster) {
        m_Shared.Names.push_back({p.Rec.Id, name});
    }
}

// ---- money from outside the board ----

void GameState::RefreshAdDay(ServerPlayer& p) {
    const int64_t today = m_Clock.NowMs() / kDayMs;
    if (p.Rec.AdRewardTimes != 0 && p.Rec.LastAdRewardTime * 1000 / kDayMs != today) {
        p.Rec.AdRewardTimes = 0;
        m_Storage.SavePlayer(p.Rec);
    }
}

void GameState::AdReward(ServerPlayer& p) {
    RefreshAdDay(p);
    ptm::AdRewardResp resp;
    if (p.Rec.AdRewardTimes >= m_Settings.AdRewardLimit) {
        resp.set_err(ptm::AdRewardLimit);
        m_Cells.Send(p, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    p.Rec.Money += m_Settings.AdRewardMoney;
    p.Rec.AdRewardTimes += 1;
    p.Rec.LastAdRewardTime = m_Clock.NowMs() / 1000;
    m_Storage.SavePlayer(p.Rec);
    resp.set_err(ptm::NoneError);
    resp.set_money(static_cast<float>(m_Settings.AdRewardMoney));
    m_Cells.Send(p, ptm::Cmd_AdRewardResp, resp);
    m_Cells.SyncProps(p, PMoney | PAdTimes | PLastAd);
}

void GameState::Broken(ServerPlayer& p) {
    // Only a player who can no longer throw may give up; otherwise this would mint the start money.
    if (p.Rec.Money >= m_Settings.MinDiceMoney) {
        m_Cells.SendError(p, ptm::InValidRequest);
        return;
    }
    Storage::Transaction tx(m_Storage);
    p.Rec.Money = m_Settings.StartMoney;
    p.Rec.GridNode = 0;
    p.Rec.IsIntoNode = true;
    p.Rec.StopUntilMs = 0;
    m_Storage.SavePlayer(p.Rec);
    m_Rules.FreeHouses(p.Rec.Id);
    m_Market.GiveUp(p);
    m_Cells.Send(p, ptm::Cmd_BrokenNotify, ptm::BrokenNotify());
    m_Cells.SyncProps(p, PMoney | PGridNode | PIntoNode);
}

void GameState::PlayerRent(ServerPlayer& p) {
    const double rent = p.Rec.PendingRent;
    p.Rec.Money += rent;
    p.Rec.PendingRent = 0;
    m_Storage.SavePlayer(p.Rec);
    if (rent != 0) {
        m_Storage.AddPendingRent(p.Rec.Id, -rent);
    }
    ptm::PlayerRentResp resp;
    resp.set_money(static_cast<float>(rent));
    m_Cells.Send(p, ptm::Cmd_PlayerRentResp, resp);
    if (rent > 0) {
        m_Cells.SyncProps(p, PMoney);
    }
}

// ---- debugging ----

void GameState::Debug(ServerPlayer& p, const ptm::DebugCmd& cmd) {
    const uint64_t pid = p.Rec.Id;
    // The token ships with every client, so it proves nothing; only a server started for debugging takes them.
    if (!m_Settings.DebugCommands) {
        spdlog::warn("debug command \"{}\" refused for player {} ({}): debug commands are disabled",
                     Printable(cmd.cmd()), pid, Printable(p.Rec.Name));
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
        p.Rec.Money += 10000;
        m_Storage.SavePlayer(p.Rec);
        m_Cells.SyncProps(p, PMoney);
    } else if (cmd.cmd() == "GetMoney") {
        m_Cells.SyncProps(p, PMoney);
    } else if (cmd.cmd() == "SetPos") {
        p.Rec.GridNode = static_cast<uint32_t>(cmd.val() % static_cast<uint64_t>(m_Board.Size()));
        p.Rec.IsIntoNode = false;
        m_Storage.SavePlayer(p.Rec);
        m_Cells.SyncProps(p, PGridNode | PIntoNode);
    } else if (cmd.cmd() == "Dice") {
        // Tests steer a walk with it; a die shows 1 to 6.
        p.NextDice = static_cast<int>(std::clamp<uint64_t>(cmd.val(), 1, 6));
    } else if (cmd.cmd() == "PlayerTower") {
        spdlog::info("debug: player {} on node {}, {} players in the cell", pid, p.Rec.GridNode, m_Cells.Population(p));
    } else {
        m_Cells.SendError(p, ptm::InValidRequest);
    }
}

void GameState::DebugAoi(ServerPlayer& p) {
    // Every cell spans the whole board; cells bound how many pawns one sees, not where.
    ptm::DebugAOIResp resp;
    resp.set_width(m_Board.Width());
    resp.set_hegith(m_Board.Height());
    resp.set_gridwidthnum(1);
    resp.set_gridheightnum(1);
    resp.set_aoidist(std::max(m_Board.Width(), m_Board.Height()));
    m_Cells.Send(p, ptm::Cmd_DebugAOIResp, resp);
}

// ---- time ----

void GameState::Tick() {
    // Every timed rule looks at the clock, not at what it did last, so one that did not run now runs at the
    // next tick; run without a transaction it would change memory alone, and a restart would undo it.
    if (!m_Group.Join(0)) {
        m_Group.Leave();
        if (!std::exchange(m_TickStalled, true)) {
            spdlog::warn("timed rules wait: the database cannot be written");
        }
        return;
    }
    if (std::exchange(m_TickStalled, false)) {
        spdlog::info("timed rules run again");
    }
    m_Rules.Tick();
    // In a cluster the first game process stores the hours; every process rolls its copy over.
    m_Market.Tick(!m_Cluster || m_Settings.ClusterNode == 0);
    const int64_t now = m_Clock.NowMs();
    if (!m_Ai.empty() && now - m_LastAiTurnMs >= m_Settings.AiTurnIntervalMs) {
        m_LastAiTurnMs = now;
        for (uint64_t id : m_Ai) {
            AiTurn(*m_Roster.Find(id));
        }
    }
    m_Group.Leave();
}

void GameState::AiTurn(ServerPlayer& p) {
    if (p.Rec.StopUntilMs != 0) {
        return;
    }
    if (p.Rec.Money < m_Settings.MinDiceMoney) {
        Broken(p);
        return;
    }
    if (!p.Rec.IsIntoNode) {
        m_Rules.IntoNode(p, static_cast<int32_t>(p.Rec.GridNode));
    }
    m_Rules.ThrowDice(p);
    m_Rules.IntoNode(p, static_cast<int32_t>(p.Rec.GridNode));
    const BoardNode& node = m_Board.Node(static_cast<int32_t>(p.Rec.GridNode));
    // Keep a reserve so that a computer player does not spend itself into bankruptcy at once.
    if (node.Type == ptm::Build && !m_Rules.Owned(node.Id) && p.Rec.Money >= node.Price + 1000) {
        m_Rules.BuyHouse(p, node.Id);
    }
    m_Market.AiTrade(p);
}

// ---- the other processes of a cluster ----

bool GameState::Commit() {
    const bool stored = m_Group.Commit();
    if (!stored) {
        m_Shared.Clear(); // nothing of it happened
    }
    return stored;
}

SharedChanges GameState::TakeShared() {
    SharedChanges out = std::move(m_Shared);
    m_Shared.Clear();
    return out;
}

void GameState::Learn(const SharedChanges& c) {
    m_Group.Join(0);
    for (uint64_t id : c.Players) {
        Know(id);
    }
    for (const auto& n : c.Names) {
        if (ServerPlayer* p = Know(n.Player); p != nullptr && !p->Hosted && p->Rec.Name != n.Text) {
            const std::string old = p->Rec.Name;
            m_Roster.Rename(*p, n.Text);
            m_Market.Named(p->Rec.Id, old);
        }
    }
    for (const auto& t : c.Trades) {
        if (Know(t.Stock) != nullptr) {
            m_Market.Learn(t);
        }
    }
    for (uint64_t id : c.Broken) {
        m_Market.LearnBroken(id);
    }
    for (const auto& h : c.Houses) {
        m_Rules.Learn(h);
    }
    for (const auto& r : c.Rents) {
        ServerPlayer* owner = m_Roster.Find(r.Owner);
        // Only the process holding the owner takes the rent, and only once: the row's pending rent decides.
        if (owner == nullptr || !owner->Hosted || !owner->Online || !m_Storage.TakePendingRent(r.Owner, r.Amount)) {
            continue;
        }
        owner->Rec.Money += r.Amount;
        m_Storage.SavePlayer(owner->Rec);
        ptm::MoneyFromOtherNotify note;
        note.set_othername(r.Payer);
        note.set_money(static_cast<float>(r.Amount));
        m_Cells.Send(*owner, ptm::Cmd_MoneyFromOtherNotify, note);
        m_Cells.SyncProps(*owner, PMoney);
    }
    m_Group.Leave();
}

} // namespace rb::server
