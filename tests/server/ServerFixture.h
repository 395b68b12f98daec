#pragma once

#include "server/Clock.h"
#include "server/DevServer.h"
#include "server/game/Board.h"
#include "support/InProcessServer.h"
#include "support/TestClient.h"

#include "baseMsg.pb.h"
#include "game.pb.h"

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace rb::server::test {

struct TestPlayer {
    uint64_t Uid = 0;
    uint64_t EntityId = 0;
    std::map<std::string, PropValue> Props; // the login blob (10004)
    std::unique_ptr<TestClient> Net;
};

// An in-process server on free loopback ports, an in-memory database and a hand-stepped clock, with the
// client's steps (HTTP login, gateway verification, naming, entering the cell) as helpers.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Start();
    void Stop();

    // POST to the login service; the HTTP status goes to status.
    nlohmann::json Post(const std::string& path, const std::string& body, int& status);
    nlohmann::json PostLogin(const std::string& user, const std::string& password, const std::string& version,
                             int& status);
    // Logged in and verified (10002, 10004, 10098 received), not named, not in the cell.
    TestPlayer Connect(const std::string& user);
    // Connected, named and in the cell, its own records drained.
    TestPlayer Join(const std::string& user, const std::string& name);

    void Debug(TestPlayer& p, const std::string& cmd, uint64_t val = 0);
    // Stands the player on a node that it has not yet entered.
    void Place(TestPlayer& p, int32_t node);
    ptm::IntoNodeResp Into(TestPlayer& p, int32_t node);
    // The player's money as the server reports it.
    float Money(TestPlayer& p);
    // Empties the backlog after a round trip, so that later awaits see only what comes next.
    void Drain(TestPlayer& p);

    // The first node of a kind (with the event, when given) on the shipped board.
    int32_t NodeOf(int32_t type, int32_t event = -1) const;

    ServerSettings Settings;
    // Where the helpers log in and connect: the in-process server after Start(), or another server process.
    uint16_t LoginPort = 0;
    uint16_t GatewayPort = 0;
    std::shared_ptr<ManualClock> Clock = std::make_shared<ManualClock>();
    std::unique_ptr<DevServer> Server;
    std::optional<Board> BoardData;
};

float MoneyOf(const std::map<std::string, PropValue>& props);

// One request of each kind the rule tests make, answered through the player's connection.
std::optional<ptm::ServerError> AwaitError(TestPlayer& p);
ptm::BuyHouseResp BuyHouse(TestPlayer& p, int32_t node);
std::optional<ptm::ThrowDiceResp> Throw(TestPlayer& p);
ptm::BetResp Bet(TestPlayer& p, bool big, float money);
ptm::DealStockResp Deal(TestPlayer& p, bool buy, uint64_t stock, int32_t count);
float PriceOf(TestPlayer& p, uint64_t stock);

} // namespace rb::server::test
