#include "ServerFixture.h"

#include "server/gateway/FaultInjection.h"
#include "server/gateway/Frame.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

#include <asio.hpp>

namespace rb::server::test {

namespace {

// One fault, the rest off.
FaultSettings Drop(const std::string& message, uint32_t at) {
    FaultSettings f;
    f.DropMessage = message;
    f.DropAt = at;
    return f;
}
FaultSettings Cut(const std::string& message, uint32_t at = 1) {
    FaultSettings f;
    f.CutMessage = message;
    f.CutAt = at;
    return f;
}
FaultSettings Delay(int64_t ms) {
    FaultSettings f;
    f.DelayMs = ms;
    return f;
}
FaultSettings LoginStatus(int status) {
    FaultSettings f;
    f.LoginStatus = status;
    return f;
}

TEST(FaultInjectionSettings, RefusesWhatCannotBeInjected) {
    struct Case {
        const char* Why;
        FaultSettings Faults;
    };
    const Case cases[] = {
        {"unknown message", Drop("NoSuchResp", 1)},
        {"a message id, not a name", Cut("10060")},
        {"occurrence 0", Drop("ThrowDiceResp", 0)},
        {"not an HTTP status", LoginStatus(42)},
        {"negative delay", Delay(-1)},
    };
    for (const auto& c : cases) {
        FaultInjection f;
        std::string error;
        EXPECT_FALSE(f.Configure(c.Faults, error)) << c.Why;
        EXPECT_NE(error, "") << c.Why;
    }
    ServerSettings s;
    s.Host = "127.0.0.1";
    s.LoginPort = 0;
    s.GatewayPort = 0;
    s.DatabasePath = ":memory:";
    s.BoardPath = std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage";
    s.Faults.DropMessage = "NoSuchResp";
    DevServer server(s);
    EXPECT_FALSE(server.Start());
    EXPECT_NE(server.Error().find("NoSuchResp"), std::string::npos) << server.Error();
}

TEST(FaultInjectionSettings, CountsOccurrencesPerConnection) {
    FaultInjection f;
    std::string error;
    ASSERT_TRUE(f.Configure(
        [] {
            auto both = Drop("ThrowDiceResp", 2);
            both.CutMessage = "SrvTimeRes";
            return both;
        }(),
        error))
        << error;
    FaultInjection::Counts first;
    FaultInjection::Counts second;
    EXPECT_EQ(f.OnSend(ptm::Cmd_ThrowDiceResp, first), FaultInjection::Action::Pass);
    EXPECT_EQ(f.OnSend(ptm::Cmd_SrvTimeRes, second), FaultInjection::Action::Cut);
    EXPECT_EQ(f.OnSend(ptm::Cmd_ThrowDiceResp, second), FaultInjection::Action::Pass);
    EXPECT_EQ(f.OnReceive(ptm::Cmd_ThrowDiceReq, first), FaultInjection::Action::Pass);
    EXPECT_EQ(f.OnSend(ptm::Cmd_ThrowDiceResp, first), FaultInjection::Action::Drop);
    EXPECT_EQ(f.OnSend(ptm::Cmd_ThrowDiceResp, first), FaultInjection::Action::Pass) << "only the Nth";
    // Received messages are never cut: half a frame is the sender's to write.
    ASSERT_TRUE(f.Configure(Cut("ThrowDiceReq"), error));
    EXPECT_EQ(f.OnReceive(ptm::Cmd_ThrowDiceReq, first), FaultInjection::Action::Pass);
}

class FaultInjectionTest : public ServerFixture {
protected:
    void Restart(const FaultSettings& faults) {
        Stop();
        Settings.Faults = faults;
        Start();
    }
};

TEST_F(FaultInjectionTest, DropsTheConnectionAtTheNthOccurrenceOfTheNamedMessage) {
    struct Case {
        const char* Message;
        uint32_t At;
        uint16_t Request;
        uint16_t Answer;
        bool InCell; // throwing needs a named player in the cell; joining round-trips through the rank board
    };
    const Case cases[] = {
        {"RankBoardResp", 1, ptm::Cmd_RankBoardReq, ptm::Cmd_RankBoardResp, false},
        {"RankBoardReq", 3, ptm::Cmd_RankBoardReq, ptm::Cmd_RankBoardResp, false},
        {"ThrowDiceResp", 1, ptm::Cmd_ThrowDiceReq, ptm::Cmd_ThrowDiceResp, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        Restart(Drop(c.Message, c.At));
        auto p = c.InCell ? Join("drop" + std::to_string(n), "掉线" + std::to_string(n))
                          : Connect("drop" + std::to_string(n));
        ++n;
        ptm::RankBoardReq rank;
        rank.set_page(1);
        auto send = [&] {
            if (c.Request == ptm::Cmd_RankBoardReq) {
                p.Net->Send(c.Request, rank);
            } else {
                p.Net->Send(c.Request, ptm::ThrowDiceReq());
            }
        };
        for (uint32_t i = 1; i < c.At; ++i) {
            send();
            EXPECT_TRUE(p.Net->Await(c.Answer).has_value()) << "occurrence " << i << " is not the one";
        }
        send();
        EXPECT_FALSE(p.Net->Await(c.Answer).has_value());
        EXPECT_TRUE(p.Net->AwaitClosed());
        // Another connection counts for itself and is served.
        auto other = Connect("other" + std::to_string(n));
        EXPECT_NE(other.EntityId, 0u);
    }
}

TEST_F(FaultInjectionTest, CutsTheNamedFrameHalfWayAndCloses) {
    Restart(Cut("SrvTimeRes"));
    int status = 0;
    const auto reply = PostLogin("cut", Settings.LoginPassword, "1.0.0", status);
    ASSERT_EQ(status, 200);
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), GatewayPort});
    ptm::ClientVertifyReq req;
    req.set_uid(reply.value("UID", uint64_t{0}));
    req.set_token(reply.value("Token", std::string()));
    asio::write(socket, asio::buffer(*Frame::Encode(ptm::Cmd_ClientVertifyReq, req)));
    // Everything up to the close: whole frames, then the start of one.
    std::string bytes;
    std::error_code ec;
    std::array<char, 4096> chunk{};
    while (!ec) {
        const size_t n = socket.read_some(asio::buffer(chunk), ec);
        bytes.append(chunk.data(), n);
    }
    ASSERT_EQ(ec, asio::error::eof);
    std::vector<uint16_t> whole;
    size_t at = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    while (at + Wire::HeadLength <= bytes.size() && at + Wire::HeadLength + Wire::ReadLength(p + at) <= bytes.size()) {
        whole.push_back(Wire::ReadId(p + at + Wire::HeadLength));
        at += Wire::HeadLength + Wire::ReadLength(p + at);
    }
    EXPECT_EQ(whole, (std::vector<uint16_t>{ptm::Cmd_ClientVertifySucceedRet, ptm::Cmd_MRolePropsSyncClient}));
    ASSERT_GT(bytes.size(), at) << "no part of the cut frame arrived";
    if (bytes.size() - at >= Wire::HeadLength + Wire::IdLength) {
        EXPECT_EQ(Wire::ReadId(p + at + Wire::HeadLength), ptm::Cmd_SrvTimeRes);
    }
}

TEST_F(FaultInjectionTest, DelaysEveryFrameInOrder) {
    constexpr int64_t kDelayMs = 150;
    Restart(Delay(kDelayMs));
    auto p = Join("slow", "慢者");
    const auto start = std::chrono::steady_clock::now();
    ptm::RankBoardReq rank;
    rank.set_page(1);
    p.Net->Send(ptm::Cmd_RankBoardReq, rank);
    p.Net->Send(ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq());
    ASSERT_TRUE(p.Net->Await(ptm::Cmd_ThrowDiceResp).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDelayMs));
    // Held frames keep their order: the earlier answer arrived first, into the backlog.
    EXPECT_TRUE(p.Net->Has(ptm::Cmd_RankBoardResp));
}

TEST_F(FaultInjectionTest, AnswersEveryLoginWithTheChosenStatus) {
    for (const int chosen : {503, 401, 500}) {
        Restart(LoginStatus(chosen));
        int status = 0;
        const auto reply = PostLogin("anyone", Settings.LoginPassword, "1.0.0", status);
        EXPECT_EQ(status, chosen);
        EXPECT_EQ(reply.value("Token", std::string("?")), "");
        EXPECT_NE(reply.value("Result", 0), 0);
        // The server info request is not touched: it is how the client finds the login.
        Post("/srvinfo", R"({"Version":"1.0.0"})", status);
        EXPECT_EQ(status, 200);
    }
}

} // namespace

} // namespace rb::server::test
