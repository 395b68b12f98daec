#include "server/game/StockMarket.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "common.pb.h"
#include "game.pb.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <optional>

namespace rb::server {

namespace {

constexpr int64_t kHourMs = 3600LL * 1000;
constexpr size_t kMaxDays = 30;
constexpr size_t kMaxPriceIds = 200;
constexpr size_t kMaxSearchKey = 64;

} // namespace

StockMarket::StockMarket(const ServerSettings& settings, Storage& storage, const IClock& clock, Roster& roster,
                         Cells& cells, SharedChanges* shared)
    : m_Settings(settings), m_Storage(storage), m_Clock(clock), m_Roster(roster), m_Cells(cells), m_Shared(shared),
      m_AiTrader(settings.Seed + 1), m_Board(roster) {
    for (auto& s : m_Storage.LoadStocks()) {
        if (s.Days.size() > kMaxDays) {
            s.Days.erase(s.Days.begin(), s.Days.end() - kMaxDays);
        }
        m_Stocks.emplace(s.Id, std::move(s));
    }
    for (const auto& h : m_Storage.LoadHoldings()) {
        m_Holdings[{h.Player, h.Stock}] = h;
    }
    m_LastHour = m_Storage.LoadMeta("last_hour", -1);
}

StockRecord StockMarket::Issue(uint64_t pid) {
    StockRecord s;
    s.Id = pid;
    s.BasePrice = s.Price = m_Settings.StockBasePrice;
    s.Hours.fill(static_cast<float>(s.Price));
    m_Storage.SaveStock(s);
    return s;
}

void StockMarket::List(StockRecord s) {
    const uint64_t id = s.Id;
    m_Stocks[id] = std::move(s);
}

void StockMarket::Named(uint64_t pid, const std::string& oldName) {
    auto it = m_Stocks.find(pid);
    if (m_BoardBuilt && it != m_Stocks.end() && !it->second.Broken) {
        m_Board.Rename(pid, it->second.Price, oldName);
    }
}

const RankIndex& StockMarket::Board() {
    if (!m_BoardBuilt) {
        for (const auto& [id, s] : m_Stocks) {
            if (!s.Broken && !m_Roster.NameOf(id).empty()) {
                m_Board.Add(id, s.Price);
            }
        }
        m_BoardBuilt = true;
    }
    return m_Board;
}

void StockMarket::GiveUp(const ServerPlayer& p) {
    const uint64_t pid = p.Rec.Id;
    for (auto it = m_Holdings.lower_bound({pid, 0}); it != m_Holdings.end() && it->first.first == pid;) {
        HoldingRecord& h = it->second;
        if (auto sit = m_Stocks.find(h.Stock); sit != m_Stocks.end() && !sit->second.Broken) {
            double price = 0;
            SaleProceeds(sit->second, h.Count, price);
            MovePrice(sit->second, price);
        }
        h.Count = 0;
        m_Storage.SaveHolding(h);
        it = m_Holdings.erase(it);
    }
    if (auto sit = m_Stocks.find(pid); sit != m_Stocks.end() && !sit->second.Broken) {
        Settle(sit->second);
    }
}

void StockMarket::SettleBroken() {
    std::vector<uint64_t> held;
    for (const auto& [key, h] : m_Holdings) {
        if (const StockRecord* s = Find(key.second); s != nullptr && s->Broken) {
            held.push_back(key.second);
        }
    }
    if (held.empty()) {
        return;
    }
    Storage::Transaction tx(m_Storage);
    if (!tx.Ok()) {
        return; // the next start pays them
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (uint64_t id : held) {
        Settle(m_Stocks.at(id));
    }
}

void StockMarket::Settle(StockRecord& s) {
    std::vector<HoldingRecord> holders;
    int64_t shares = 0;
    for (auto it = m_Holdings.begin(); it != m_Holdings.end();) {
        if (it->first.second == s.Id) {
            holders.push_back(it->second);
            shares += it->second.Count;
            it = m_Holdings.erase(it);
        } else {
            ++it;
        }
    }
    // The whole float sold at once, so that what the holders get together is what the market would have paid
    // them together, whoever would have sold first.
    double price = s.Price;
    const double value = SaleProceeds(s, shares, price) * (1 - m_Settings.SellFee);
    if (m_BoardBuilt) {
        m_Board.Remove(s.Id, s.Price);
    }
    s.Broken = true;
    m_Storage.MarkStockBroken(s.Id);
    if (m_Shared != nullptr) {
        m_Shared->Broken.push_back(s.Id);
    }
    MovePrice(s, price);
    for (HoldingRecord& h : holders) {
        const int32_t count = std::exchange(h.Count, 0);
        m_Storage.SaveHolding(h);
        ServerPlayer* holder = m_Roster.Find(h.Player);
        if (holder == nullptr) {
            continue;
        }
        holder->Rec.Money += value * static_cast<double>(count) / static_cast<double>(shares);
        m_Storage.SavePlayer(holder->Rec);
        if (!holder->Online) {
            continue;
        }
        // The holder's portfolio as it now is, with the settled stock as a bankrupt row of no shares.
        ptm::PlayerStockResp portfolio;
        for (auto it = m_Holdings.lower_bound({h.Player, 0}); it != m_Holdings.end() && it->first.first == h.Player;
             ++it) {
            FillStockItem(h.Player, it->first.second, *portfolio.add_items());
        }
        ptm::PlayerStockItem& settled = *portfolio.add_items();
        FillStockItem(h.Player, s.Id, settled);
        settled.set_buyprice(static_cast<float>(h.BuyPrice));
        m_Cells.Send(*holder, ptm::Cmd_PlayerStockResp, portfolio);
        m_Cells.SyncProps(*holder, PMoney);
    }
}

const StockRecord* StockMarket::Find(uint64_t id) const {
    auto it = m_Stocks.find(id);
    return it == m_Stocks.end() ? nullptr : &it->second;
}

void StockMarket::Reprice(StockRecord& s, double newPrice) {
    if (m_BoardBuilt) {
        m_Board.Reprice(s.Id, s.Price, newPrice);
    }
    s.Price = newPrice;
    const int hour = static_cast<int>((m_Clock.NowMs() / kHourMs) % 24);
    s.Hours[static_cast<size_t>(hour)] = static_cast<float>(newPrice);
}

void StockMarket::MovePrice(StockRecord& s, double newPrice) {
    const double from = s.Price;
    Reprice(s, newPrice);
    const int hour = static_cast<int>((m_Clock.NowMs() / kHourMs) % 24);
    m_Storage.MoveStockPrice(s.Id, from, newPrice, s.BasePrice * 0.01, s.BasePrice * 1000, hour);
    if (m_Shared != nullptr) {
        m_Shared->Trades.push_back({s.Id, from, newPrice});
    }
}

void StockMarket::Learn(const SharedChanges::Trade& t) {
    auto it = m_Stocks.find(t.Stock);
    if (it == m_Stocks.end() || t.From <= 0) {
        return;
    }
    StockRecord& s = it->second;
    // As the database applies it: the same move when this copy stood where the trade began, else its ratio.
    // Each process applies every trade once, so the copies meet the stored price whatever the order.
    const double to =
        s.Price == t.From ? t.To : std::clamp(s.Price * (t.To / t.From), s.BasePrice * 0.01, s.BasePrice * 1000);
    Reprice(s, to);
}

void StockMarket::LearnBroken(uint64_t pid) {
    if (auto it = m_Stocks.find(pid); it != m_Stocks.end()) {
        it->second.Broken = true;
    }
}

void StockMarket::Reload(uint64_t pid, const std::vector<HoldingRecord>& holdings) {
    m_Holdings.erase(m_Holdings.lower_bound({pid, 0}), m_Holdings.upper_bound({pid, UINT64_MAX}));
    for (const auto& h : holdings) {
        m_Holdings[{h.Player, h.Stock}] = h;
    }
}

double StockMarket::SaleProceeds(const StockRecord& s, int64_t count, double& priceAfter) const {
    const double floor = s.BasePrice * 0.01;
    priceAfter = s.Price;
    if (m_Settings.PriceStep <= 0) {
        return s.Price * static_cast<double>(count);
    }
    double proceeds = 0;
    for (int64_t i = 0; i < count; ++i) {
        priceAfter = std::max(floor, priceAfter / (1 + m_Settings.PriceStep));
        if (priceAfter == floor) {
            // Every further share fetches the floor: a whole float costs no more steps than the way down.
            return proceeds + floor * static_cast<double>(count - i);
        }
        proceeds += priceAfter;
    }
    return proceeds;
}

void StockMarket::Prices(const ServerPlayer& p, const std::vector<uint64_t>& ids) {
    ptm::StockPriceResp resp;
    for (size_t i = 0; i < ids.size() && i < kMaxPriceIds; ++i) {
        if (const StockRecord* s = Find(ids[i])) {
            (*resp.mutable_items())[ids[i]] = static_cast<float>(s->Price);
        }
    }
    m_Cells.Send(p, ptm::Cmd_StockPriceResp, resp);
}

void StockMarket::History(const ServerPlayer& p, uint64_t stockId, bool days) {
    // Both answers are the stock's name and a row of prices; an unknown stock gets an empty one.
    auto send = [&](auto resp, uint16_t id) {
        if (const StockRecord* s = Find(stockId)) {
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
            resp.set_stockname(m_Roster.NameOf(stockId));
        }
        m_Cells.Send(p, id, resp);
    };
    if (days) {
        send(ptm::StockDayHistroyResp(), ptm::Cmd_StockDayHistroyResp);
    } else {
        send(ptm::StockHourHistroyResp(), ptm::Cmd_StockHourHistroyResp);
    }
}

void StockMarket::FillRankItem(const StockRecord& s, uint32_t index, ptm::RankBoardItem& item) const {
    item.set_dbid(s.Id);
    item.set_index(index);
    item.set_playername(m_Roster.NameOf(s.Id));
    item.set_price(static_cast<float>(s.Price));
    item.set_baseprice(static_cast<float>(s.BasePrice));
}

void StockMarket::RankBoard(const ServerPlayer& p, uint32_t page) {
    const RankIndex& board = Board();
    const uint32_t size = std::max<uint32_t>(1, m_Settings.RankPageSize);
    const uint32_t total = std::max<uint32_t>(1, static_cast<uint32_t>((board.Size() + size - 1) / size));
    page = std::clamp<uint32_t>(page, 1, total);
    ptm::RankBoardResp resp;
    resp.set_page(static_cast<int32_t>(page));
    resp.set_totalpage(static_cast<int32_t>(total));
    board.Page((page - 1) * size + 1, size,
               [&](uint64_t id, uint32_t rank) { FillRankItem(m_Stocks.at(id), rank, *resp.add_items()); });
    m_Cells.Send(p, ptm::Cmd_RankBoardResp, resp);
}

void StockMarket::MineRank(const ServerPlayer& p) {
    const uint64_t pid = p.Rec.Id;
    ptm::MineRankResp resp;
    if (const StockRecord* s = Find(pid)) {
        // 0 for a stock not on the board (a player without a name).
        FillRankItem(*s, Board().RankOf(pid, s->Price).value_or(0), *resp.mutable_data());
    }
    m_Cells.Send(p, ptm::Cmd_MineRankResp, resp);
}

void StockMarket::Search(const ServerPlayer& p, const std::string& key) {
    ptm::SearchResp resp;
    resp.set_key(key);
    if (key.size() <= kMaxSearchKey) {
        Board().Search(key, m_Settings.RankPageSize,
                       [&](uint64_t id, uint32_t rank) { FillRankItem(m_Stocks.at(id), rank, *resp.add_items()); });
    }
    m_Cells.Send(p, ptm::Cmd_SearchResp, resp);
}

void StockMarket::FillStockItem(uint64_t pid, uint64_t stockId, ptm::PlayerStockItem& item) const {
    item.set_stockid(stockId);
    item.set_stockname(m_Roster.NameOf(stockId));
    if (const StockRecord* s = Find(stockId)) {
        item.set_price(static_cast<float>(s->Price));
        item.set_isbroken(s->Broken);
    }
    auto it = m_Holdings.find({pid, stockId});
    if (it != m_Holdings.end()) {
        item.set_count(it->second.Count);
        item.set_buyprice(static_cast<float>(it->second.BuyPrice));
    }
}

void StockMarket::Holdings(const ServerPlayer& p) {
    const uint64_t pid = p.Rec.Id;
    ptm::PlayerStockResp resp;
    for (auto it = m_Holdings.lower_bound({pid, 0}); it != m_Holdings.end() && it->first.first == pid; ++it) {
        FillStockItem(pid, it->first.second, *resp.add_items());
    }
    m_Cells.Send(p, ptm::Cmd_PlayerStockResp, resp);
}

void StockMarket::AnswerDeal(const ServerPlayer& p, uint64_t stockId, bool buy, int32_t count, int32_t err) {
    ptm::DealStockResp resp;
    resp.set_stockid(stockId);
    resp.set_isbuy(buy);
    resp.set_err(static_cast<ptm::ESrvErrCode>(err));
    resp.set_resultmoney(static_cast<float>(p.Rec.Money));
    if (err != ptm::NoneError) {
        m_Cells.Send(p, ptm::Cmd_DealStockResp, resp);
        return;
    }
    resp.set_changecount(count);
    FillStockItem(p.Rec.Id, stockId, *resp.mutable_stock());
    m_Cells.Send(p, ptm::Cmd_DealStockResp, resp);
    m_Cells.SyncProps(p, PMoney);
}

StockRecord* StockMarket::OpenDeal(const ServerPlayer& p, uint64_t stockId, bool buy, int32_t count) {
    if (count <= 0 || count > m_Settings.MaxTradeCount) {
        AnswerDeal(p, stockId, buy, count, ptm::ErrorCount);
        return nullptr;
    }
    auto sit = m_Stocks.find(stockId);
    if (sit == m_Stocks.end() || sit->second.Broken) {
        AnswerDeal(p, stockId, buy, count, ptm::NoStock);
        return nullptr;
    }
    return &sit->second;
}

void StockMarket::Buy(ServerPlayer& p, uint64_t stockId, int32_t count) {
    const uint64_t pid = p.Rec.Id;
    auto fail = [&](ptm::ESrvErrCode code) { AnswerDeal(p, stockId, true, count, code); };
    StockRecord* stock = OpenDeal(p, stockId, true, count);
    if (stock == nullptr) {
        return;
    }
    StockRecord& s = *stock;
    const auto held = m_Holdings.find({pid, stockId});
    if ((held == m_Holdings.end() ? 0 : held->second.Count) > std::numeric_limits<int32_t>::max() - count) {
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
    if (cost > p.Rec.Money) {
        return fail(ptm::MoneyNotEnough);
    }
    Storage::Transaction tx(m_Storage);
    p.Rec.Money -= cost;
    m_Storage.SavePlayer(p.Rec);
    HoldingRecord& h = m_Holdings[{pid, stockId}];
    h.Player = pid;
    h.Stock = stockId;
    h.BuyPrice = (h.BuyPrice * h.Count + cost) / (h.Count + count);
    h.Count += count;
    m_Storage.SaveHolding(h);
    MovePrice(s, price);
    AnswerDeal(p, stockId, true, count, ptm::NoneError);
}

void StockMarket::Sell(ServerPlayer& p, uint64_t stockId, int32_t count) {
    const uint64_t pid = p.Rec.Id;
    auto fail = [&](ptm::ESrvErrCode code) { AnswerDeal(p, stockId, false, count, code); };
    StockRecord* stock = OpenDeal(p, stockId, false, count);
    if (stock == nullptr) {
        return;
    }
    auto hit = m_Holdings.find({pid, stockId});
    if (hit == m_Holdings.end() || hit->second.Count == 0) {
        return fail(ptm::NoStock);
    }
    HoldingRecord& h = hit->second;
    if (count > h.Count) {
        return fail(ptm::ErrorCount);
    }
    StockRecord& s = *stock;
    double price = 0;
    const double proceeds = SaleProceeds(s, count, price) * (1 - m_Settings.SellFee);
    Storage::Transaction tx(m_Storage);
    p.Rec.Money += proceeds;
    m_Storage.SavePlayer(p.Rec);
    h.Count -= count;
    m_Storage.SaveHolding(h);
    MovePrice(s, price);
    AnswerDeal(p, stockId, false, count, ptm::NoneError);
    if (h.Count == 0) {
        m_Holdings.erase(hit);
    }
}

void StockMarket::AiTrade(ServerPlayer& p) {
    std::vector<AiTrader::Quote> quotes;
    for (const auto& [id, s] : m_Stocks) {
        if (s.Broken || m_Roster.NameOf(id).empty()) {
            continue;
        }
        const auto held = m_Holdings.find({p.Rec.Id, id});
        quotes.push_back({id, s.Price, held != m_Holdings.end() ? held->second.Count : 0,
                          held != m_Holdings.end() ? held->second.BuyPrice : 0});
    }
    for (const AiTrader::Order& order : m_AiTrader.Turn(p.Rec.Id, p.Rec.Money, quotes)) {
        if (order.Buy) {
            Buy(p, order.Stock, order.Count);
        } else {
            Sell(p, order.Stock, order.Count);
        }
    }
}

void StockMarket::Tick(bool store) {
    const int64_t hour = m_Clock.NowMs() / kHourMs;
    if (hour == m_LastHour) {
        return;
    }
    std::optional<Storage::Transaction> tx;
    if (store) {
        tx.emplace(m_Storage);
    }
    const bool newDay = m_LastHour >= 0 && hour / 24 != m_LastHour / 24;
    for (auto& [id, s] : m_Stocks) {
        if (newDay) {
            s.Days.push_back(static_cast<float>(s.Price));
            if (s.Days.size() > kMaxDays) {
                s.Days.erase(s.Days.begin());
            }
            if (store) {
                m_Storage.SaveDayPrice(id, m_LastHour / 24, static_cast<float>(s.Price));
            }
        }
        s.Hours[static_cast<size_t>(hour % 24)] = static_cast<float>(s.Price);
        if (store) {
            m_Storage.SaveHourPrice(id, static_cast<int>(hour % 24), static_cast<float>(s.Price));
        }
    }
    m_LastHour = hour;
    if (store) {
        m_Storage.SaveMeta("last_hour", hour);
    }
}

} // namespace rb::server
