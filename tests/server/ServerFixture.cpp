#include "ServerFixture.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <httplib.h>

namespace rb::server::test {

void ServerFixture::SetUp() {
    Settings.Host = "127.0.0.1";
    // Port 0 lets the system choose a free port, so test processes can run side by side; Start
    // reads the real numbers back.
    Settings.LoginPort = 0;
    Settings.GatewayPort = 0;
    Settings.DatabasePath = ":memory:";
    Settings.Seed = 7;
    Settings.DebugCommands = true; // the helpers place players and give money through them
    Settings.BoardPath = std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage";
    Settings.Versions = {"1.0.0"};
    std::string error;
    BoardData = Board::Load(Settings.BoardPath, error);
    ASSERT_TRUE(BoardData) << error;
    Start();
}

void ServerFixture::TearDown() {
    Stop();
}

void ServerFixture::Start() {
    Server = rb::test::StartInProcessServer(Settings, Clock);
    ASSERT_TRUE(Server->Running());
    LoginPort = Server->LoginPort();
    GatewayPort = Server->GatewayPort();
}

void ServerFixture::Stop() {
    // TearDown also runs when SetUp failed before there was a server, or after a test stopped it
    // itself.
    if (Server) {
        Server->Stop();
        Server.reset();
    }
}

nlohmann::json ServerFixture::Post(const std::string& path, const std::string& body, int& status) {
    httplib::Client http("127.0.0.1", LoginPort);
    http.set_connection_timeout(3, 0);
    http.set_read_timeout(3, 0);
    auto res = http.Post(path, body, "application/json");
    if (!res) {
        // No HTTP answer at all, as when the connection is refused or times out: status is -1 and
        // the reply a JSON null.
        status = -1;
        return {};
    }
    status = res->status;
    // With exceptions off, a body that is not JSON comes back as a discarded value instead of
    // throwing.
    return nlohmann::json::parse(res->body, nullptr, false);
}

nlohmann::json ServerFixture::PostLogin(const std::string& user, const std::string& password,
                                        const std::string& version, int& status) {
    nlohmann::ordered_json body;
    body["User"] = user;
    body["Password"] = password;
    body["Token"] = nullptr;
    body["Channel"] = nullptr;
    body["ClientVer"] = version;
    body["Data"] = nullptr;
    return Post("/login", body.dump(), status);
}

TestPlayer ServerFixture::Connect(const std::string& user) {
    TestPlayer p;
    int status = 0;
    const auto reply = PostLogin(user, Settings.LoginPassword, "1.0.0", status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply.value("Result", -1), 0);
    p.Uid = reply.value("UID", uint64_t{0});
    EXPECT_EQ(reply.value("LobbyAddr", std::string()), "127.0.0.1:" + std::to_string(GatewayPort));
    p.Net = std::make_unique<TestClient>(GatewayPort);
    EXPECT_TRUE(p.Net->Connected());
    ptm::ClientVertifyReq req;
    req.set_uid(p.Uid);
    req.set_token(reply.value("Token", std::string()));
    p.Net->Send(ptm::Cmd_ClientVertifyReq, req);
    // Await leaves frames with other ids in the backlog, so these three answers may arrive in any
    // order.
    const auto ok = p.Net->Await<ptm::ClientVertifySucceedRet>(ptm::Cmd_ClientVertifySucceedRet);
    const auto props = p.Net->Await<ptm::MRolePropsSyncClient>(ptm::Cmd_MRolePropsSyncClient);
    EXPECT_TRUE(p.Net->Await(ptm::Cmd_SrvTimeRes).has_value());
    // Without both answers EntityId stays 0 and Props empty; the player is still returned, with
    // the failure recorded.
    if (ok && props) {
        EXPECT_EQ(ok->uid(), p.Uid);
        EXPECT_EQ(props->entityid(), ok->sourceid());
        EXPECT_EQ(props->entitydbid(), p.Uid);
        p.EntityId = props->entityid();
        p.Props = ReadBlob(props->num(), props->data());
    } else {
        ADD_FAILURE() << "verification of " << user << " not answered";
    }
    return p;
}

TestPlayer ServerFixture::Join(const std::string& user, const std::string& name) {
    TestPlayer p = Connect(user);
    ptm::SetNameReq name_req;
    name_req.set_playername(name);
    p.Net->Send(ptm::Cmd_SetNameReq, name_req);
    const auto named = p.Net->Await<ptm::SetNameResp>(ptm::Cmd_SetNameResp);
    EXPECT_TRUE(named && named->err() == ptm::NoneError) << name;
    p.Net->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto entered = p.Net->Await<ptm::EnterCellOk>(ptm::Cmd_EnterCellOk);
    EXPECT_TRUE(entered && entered->entityid() == p.EntityId);
    Drain(p);
    return p;
}

// Waits for no answer. Place relies on the round trip in Drain to know that the command was
// handled.
void ServerFixture::Debug(TestPlayer& p, const std::string& cmd, uint64_t val) {
    ptm::DebugCmd d;
    d.set_cmd(cmd);
    d.set_val(val);
    d.set_token(Settings.DebugToken);
    p.Net->Send(ptm::Cmd_DebugCmd, d);
}

void ServerFixture::Place(TestPlayer& p, int32_t node) {
    Debug(p, "SetPos", static_cast<uint64_t>(node));
    Drain(p);
}

ptm::IntoNodeResp ServerFixture::Into(TestPlayer& p, int32_t node) {
    ptm::IntoNodeReq req;
    req.set_nodeid(node);
    p.Net->Send(ptm::Cmd_IntoNodeReq, req);
    const auto resp = p.Net->Await<ptm::IntoNodeResp>(ptm::Cmd_IntoNodeResp);
    EXPECT_TRUE(resp.has_value()) << "no answer for node " << node;
    return resp.value_or(ptm::IntoNodeResp());
}

float ServerFixture::Money(TestPlayer& p) {
    // A property sync left from earlier would satisfy the await below and give an outdated amount.
    Drain(p);
    Debug(p, "GetMoney");
    const auto sync = p.Net->Await<ptm::PropsSyncClient>(
        ptm::Cmd_PropsSyncClient, [&](const ptm::PropsSyncClient& s) { return s.entityid() == p.EntityId; });
    EXPECT_TRUE(sync.has_value());
    return sync ? MoneyOf(ReadBlob(sync->num(), sync->data())) : -1;
}

void ServerFixture::Drain(TestPlayer& p) {
    EXPECT_TRUE(p.Net->Sync());
    p.Net->ClearBacklog();
}

// Takes the first match in board order; a negative event accepts any node of the type. Without a
// match the test fails but runs on with node 0.
int32_t ServerFixture::NodeOf(int32_t type, int32_t event) const {
    for (const auto& n : BoardData->Nodes()) {
        if (n.Type == type && (event < 0 || n.HasEvent(event))) {
            return n.Id;
        }
    }
    ADD_FAILURE() << "the board has no node of type " << type;
    return 0;
}

float MoneyOf(const std::map<std::string, PropValue>& props) {
    auto it = props.find("Money");
    // The type is checked first because std::get throws on another alternative; a missing or
    // non-float Money gives -1.
    return it != props.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : -1;
}

std::optional<ptm::ServerError> AwaitError(TestPlayer& p) {
    return p.Net->Await<ptm::ServerError>(ptm::Cmd_ServerError);
}

ptm::BuyHouseResp BuyHouse(TestPlayer& p, int32_t node) {
    ptm::BuyHouseReq req;
    req.set_nodeid(node);
    p.Net->Send(ptm::Cmd_BuyHouseReq, req);
    return p.Net->Await<ptm::BuyHouseResp>(ptm::Cmd_BuyHouseResp).value_or(ptm::BuyHouseResp());
}

std::optional<ptm::ThrowDiceResp> Throw(TestPlayer& p) {
    p.Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    return p.Net->Await<ptm::ThrowDiceResp>(ptm::Cmd_ThrowDiceResp,
                                            [&](const ptm::ThrowDiceResp& r) { return r.entityid() == p.EntityId; });
}

ptm::BetResp Bet(TestPlayer& p, bool big, float money) {
    ptm::BetReq req;
    req.set_isbignum(big);
    req.set_money(money);
    p.Net->Send(ptm::Cmd_BetReq, req);
    const auto resp = p.Net->Await<ptm::BetResp>(ptm::Cmd_BetResp);
    EXPECT_TRUE(resp.has_value());
    return resp.value_or(ptm::BetResp());
}

ptm::DealStockResp Deal(TestPlayer& p, bool buy, uint64_t stock, int32_t count) {
    if (buy) {
        ptm::BuyStockReq req;
        req.set_stockid(stock);
        req.set_count(count);
        p.Net->Send(ptm::Cmd_BuyStockReq, req);
    } else {
        ptm::SellStockReq req;
        req.set_stockid(stock);
        req.set_count(count);
        p.Net->Send(ptm::Cmd_SellStockReq, req);
    }
    const auto resp = p.Net->Await<ptm::DealStockResp>(ptm::Cmd_DealStockResp);
    EXPECT_TRUE(resp.has_value());
    return resp.value_or(ptm::DealStockResp());
}

float PriceOf(TestPlayer& p, uint64_t stock) {
    ptm::StockPriceReq req;
    req.add_dbids(stock);
    p.Net->Send(ptm::Cmd_StockPriceReq, req);
    const auto resp = p.Net->Await<ptm::StockPriceResp>(ptm::Cmd_StockPriceResp);
    return resp && resp->items().count(stock) ? resp->items().at(stock) : -1;
}

} // namespace rb::server::test
