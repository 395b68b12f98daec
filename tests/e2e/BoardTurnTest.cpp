#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "GameFixture.h"
#include "baseMsg.pb.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "cmd.pb.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game.pb.h"
#include "net/ClientAPI.h"
#include "support/TestClient.h"

namespace rb::test {
namespace {

using server::test::TestClient;

// A second player that speaks the protocol itself, so the test decides when and where it walks.
class ProtocolPlayer {
public:
    // Logs in over HTTP, verifies on the gateway, takes the name and enters the cell; false on any failure.
    bool Join(const server::DevServer& server, const std::string& user, const std::string& name) {
        httplib::Client http("127.0.0.1", server.LoginPort());
        nlohmann::ordered_json body = {{"User", user},         {"Password", server.Settings().LoginPassword},
                                       {"Token", nullptr},     {"Channel", nullptr},
                                       {"ClientVer", "1.0.0"}, {"Data", nullptr}};
        const auto res = http.Post("/login", body.dump(), "application/json");
        if (!res || res->status != 200) {
            return false;
        }
        const auto reply = nlohmann::json::parse(res->body, nullptr, false);
        m_Net = std::make_unique<TestClient>(server.GatewayPort());
        ptm::ClientVertifyReq verify;
        verify.set_uid(reply.value("UID", std::uint64_t{0}));
        verify.set_token(reply.value("Token", std::string()));
        m_Net->Send(ptm::Cmd_ClientVertifyReq, verify);
        if (!m_Net->Await(ptm::Cmd_ClientVertifySucceedRet)) {
            return false;
        }
        ptm::SetNameReq named;
        named.set_playername(name);
        m_Net->Send(ptm::Cmd_SetNameReq, named);
        m_Net->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        return m_Net->Await(ptm::Cmd_EnterCellOk).has_value();
    }

    // Walks `steps` nodes and enters the node it stops on.
    std::optional<ptm::IntoNodeResp> Walk(int steps, const std::string& token) {
        ptm::DebugCmd dice;
        dice.set_cmd("Dice");
        dice.set_val(static_cast<std::uint64_t>(steps));
        dice.set_token(token);
        m_Net->Send(ptm::Cmd_DebugCmd, dice);
        m_Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
        const auto thrown = m_Net->Await<ptm::ThrowDiceResp>(ptm::Cmd_ThrowDiceResp);
        if (!thrown) {
            return std::nullopt;
        }
        ptm::IntoNodeReq into;
        into.set_nodeid(thrown->start() + thrown->steps());
        m_Net->Send(ptm::Cmd_IntoNodeReq, into);
        return m_Net->Await<ptm::IntoNodeResp>(ptm::Cmd_IntoNodeResp);
    }

private:
    std::unique_ptr<TestClient> m_Net;
};

// The client as it ships plays a turn after another against the development server, whose clock the test
// holds; the second player is a protocol client. A front-end draws the frames so the purchase box can be looked
// at.
class BoardTurnE2E : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_LogFile = "board-turn.log";
        StartServer(Settings(), m_Clock);
        OpenFrontEnd();
    }

    // The die shows `steps`; runs until the walk is over and the server's answer for the stop was handled.
    void Walk(int steps) {
        LoadDie(steps);
        ClientAPI::Instance().RequestThrowDice();
        PlayerEntity* pawn = Pawn();
        ASSERT_TRUE(RunUntil([&] { return pawn->IsMoving; })) << Lines();
        ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving && pawn->waitNodeInfo == 0; }, 20.0)) << Lines();
    }

    static UIFloatButton& Button() { return *UIFloatButton::Instance(); }
    static bool ButtonShows(const std::string& caption) {
        return UIFloatButton::Instance() != nullptr && Button().floatBtn->GetGameObject()->ActiveInHierarchy() &&
               Button().btnText->GetText() == caption;
    }
};

TEST_F(BoardTurnE2E, BuyAHouseCollectItsRentThenAFineARewardAndAForcedStop) {
    ASSERT_NO_FATAL_FAILURE(EnterGame("board-a", "甲方"));
    // The rent earned while away is told even when there is none.
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得房租收入0"); })) << Lines();
    PressOk();

    Walk(1);
    EXPECT_TRUE(Logged("node 1 Build: ForSaleBuild price 600")) << Lines();
    ASSERT_TRUE(RunUntil([] { return ButtonShows("购  买"); })) << Lines();
    EXPECT_TRUE(Logged("button \"购  买\" over node 1"));
    Screenshot("purchase-button.png");
    Button().floatBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("是否花费600购买房产\n(产权10分钟)?"); })) << Lines();
    Screenshot("purchase-box.png");
    PressOk();
    ASSERT_TRUE(RunUntil([] { return ButtonShows("甲方\n120.00"); })) << Lines();
    // The caption's line break is written out, as every control in a play-log line is.
    EXPECT_TRUE(Logged("button \"甲方\\x0a120.00\" over node 1"));

    ProtocolPlayer other;
    ASSERT_TRUE(other.Join(*m_Server, "board-b", "乙方"));
    const auto rent = other.Walk(1, m_Server->Settings().DebugToken);
    ASSERT_TRUE(rent);
    EXPECT_EQ(rent->event(), ptm::PayRent);
    EXPECT_EQ(rent->ownername(), "甲方");
    EXPECT_FLOAT_EQ(rent->paymoney(), 120);
    ASSERT_TRUE(RunUntil([&] { return Logged("alert \"获得乙方交的房租120\""); })) << Lines();

    Walk(3);
    EXPECT_TRUE(Logged("node 4 Trap: Fine \"你踩到了陷阱,罚款{0}\" pay 200")) << Lines();
    ASSERT_TRUE(RunUntil([] { return BoxSays("你踩到了陷阱,罚款200"); })) << Lines();
    PressOk();

    Walk(2);
    ASSERT_TRUE(RunUntil([] { return BoxShown(); })) << Lines();
    EXPECT_TRUE(std::regex_match(BoxText(), std::regex("恭喜你获得奖励[1-8][0-9]{2}"))) << BoxText();
    EXPECT_TRUE(Logged("box \"" + BoxText() + "\""));
    PressOk();

    Walk(6);
    ASSERT_TRUE(RunUntil([] { return BoxSays("你踩到了陷阱,罚款300"); })) << Lines();
    PressOk();

    Walk(4);
    EXPECT_TRUE(Logged("node 16 Trap: ForceStop time 20")) << Lines();
    EXPECT_FALSE(Pawn()->CanMove());
    // The server's clock passes the stop; only its done notice frees the die.
    m_Clock->Advance(21 * 1000);
    ASSERT_TRUE(RunUntil([] { return Pawn()->CanMove(); })) << Lines();
    EXPECT_TRUE(Logged("recv EventDoneNotify (10085) on main"));
}

} // namespace
} // namespace rb::test
