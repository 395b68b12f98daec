#pragma once

#include "server/AiTrader.h"
#include "server/Board.h"
#include "server/Clock.h"
#include "server/IMessageSink.h"
#include "server/PropertyBlob.h"
#include "server/Settings.h"
#include "server/Storage.h"

#include <google/protobuf/message.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace ptm {
class DebugCmd;
class RankBoardItem;
class PlayerStockItem;
} // namespace ptm

namespace rb::server {

// The one authoritative game: every player (online, offline and computer), the board's houses, the stock
// market and the single cell that holds everyone. Not thread safe: the owner serialises calls. Deterministic
// for a given seed, clock and sequence of calls.
class GameState {
public:
    GameState(const ServerSettings& settings, const Board& board, Storage& storage, const IClock& clock,
              IMessageSink& sink);

    // Login service: the stable player id of a user identifier, creating the player on first sight; 0 for the
    // identifier of a computer player; none when a new player cannot be stored.
    std::optional<uint64_t> RegisterUser(const std::string& userKey);
    bool HasPlayer(uint64_t playerId) const { return m_Players.count(playerId) != 0; }

    // Gateway: a verified connection of the player; sends the verification answer, the player's full
    // properties and lobby-ready. Answers the entity id of this connection.
    uint64_t Connect(uint64_t playerId, uint32_t source);
    void Disconnect(uint64_t playerId);
    // One request of a connected player; false when the id is not a request this server takes. A request
    // that changes the game is refused with an error, before anything changes, when it cannot be stored.
    bool Handle(uint64_t playerId, uint16_t id, const google::protobuf::Message& msg);
    // Timed rules: forced stops ending, houses expiring, hourly prices, computer players' turns.
    void Tick();

    // Puts count computer players in the cell, those of earlier runs first; the rest stay out.
    void AddAiPlayers(int count);

    // Requests, one per message (public so that rule tests drive them directly).
    void EnterCell(uint64_t pid);
    void ExitCell(uint64_t pid);
    void ThrowDice(uint64_t pid);
    void IntoNode(uint64_t pid, int32_t nodeId);
    void BuyHouse(uint64_t pid, int32_t nodeId);
    void Bet(uint64_t pid, bool isBig, float money);
    void SetName(uint64_t pid, const std::string& name);
    void StockPrices(uint64_t pid, const std::vector<uint64_t>& ids);
    // The 24 hourly prices, or with days the daily ones up to today.
    void StockHistory(uint64_t pid, uint64_t stockId, bool days);
    void RankBoard(uint64_t pid, uint32_t page);
    void MineRank(uint64_t pid);
    void Search(uint64_t pid, const std::string& key);
    void PlayerStocks(uint64_t pid);
    void BuyStock(uint64_t pid, uint64_t stockId, int32_t count);
    void SellStock(uint64_t pid, uint64_t stockId, int32_t count);
    void AdReward(uint64_t pid);
    void Broken(uint64_t pid);
    void PlayerRent(uint64_t pid);
    void Debug(uint64_t pid, const ptm::DebugCmd& cmd);
    void DebugAoi(uint64_t pid);

private:
    struct Player {
        PlayerRecord Rec;
        uint64_t EntityId = 0;
        bool Online = false;
        bool InCell = false;
        // The steps of the next throw, set by the debug command "Dice"; 0 = the die decides.
        int NextDice = 0;
    };

    enum Prop : uint32_t {
        PName = 1 << 0,
        PState = 1 << 1,
        PRoleId = 1 << 2,
        PAdTimes = 1 << 3,
        PScore = 1 << 4,
        PLastAd = 1 << 5,
        PMoney = 1 << 6,
        PGridNode = 1 << 7,
        PStockId = 1 << 8,
        PIntoNode = 1 << 9,
        PAll = (1 << 10) - 1,
    };

    Player* Find(uint64_t pid);
    const StockRecord* FindStock(uint64_t id) const;
    int32_t HoldingCount(uint64_t pid, uint64_t stockId) const;
    void Send(const Player& p, uint16_t id, const google::protobuf::Message& msg);
    void SendError(const Player& p, int32_t code);
    // To everyone in the cell, or to the player alone while outside it.
    void SendToViewers(const Player& p, uint16_t id, const google::protobuf::Message& msg);
    void SendToCellExcept(uint64_t except, uint16_t id, const google::protobuf::Message& msg);
    PropertyBlob Blob(const Player& p, uint32_t props) const;
    void SyncProps(const Player& p, uint32_t props);
    std::string AoiRecord(const Player& p, bool enter) const;
    void Save(const Player& p);
    void SaveStock(const StockRecord& s);
    void RefreshAdDay(Player& p);
    void ReleaseStop(Player& p);
    bool Owned(int32_t node) const;
    void MovePrice(StockRecord& s, double newPrice);
    std::vector<const StockRecord*> Ranked() const;
    void FillRankItem(const StockRecord& s, uint32_t index, ptm::RankBoardItem& item) const;
    void FillStockItem(uint64_t pid, uint64_t stockId, ptm::PlayerStockItem& item) const;
    // A trade's answer: the player's money after it and, when done, the holding as it now is.
    void AnswerDeal(const Player& p, uint64_t stockId, bool buy, int32_t count, int32_t err);
    const std::string& NameOf(uint64_t pid) const;
    void AiTurn(Player& p);
    // A computer player's trades of its turn, as the trader decides them.
    void AiTrade(const Player& p);
    int RollDie();
    uint64_t NewPlayer(const std::string& userKey, bool ai);

    const ServerSettings& m_Settings;
    const Board& m_Board;
    Storage& m_Storage;
    const IClock& m_Clock;
    IMessageSink& m_Sink;
    std::mt19937_64 m_Rng;
    AiTrader m_AiTrader;

    std::map<uint64_t, Player> m_Players;
    std::unordered_map<std::string, uint64_t> m_ByUserKey;
    std::unordered_map<std::string, uint64_t> m_ByName;
    std::map<uint64_t, StockRecord> m_Stocks;
    std::vector<HouseRecord> m_Houses;
    std::map<std::pair<uint64_t, uint64_t>, HoldingRecord> m_Holdings;
    std::vector<uint64_t> m_Ai;
    uint64_t m_NextEntityId = 0x100000000ULL;
    int64_t m_LastHour = -1;
    int64_t m_LastAiTurnMs = 0;
};

} // namespace rb::server
