/*
 * Drives the web request helper against a local HTTP server that runs on its own thread. A test
 * sends a request, runs frames until the transfer has finished, and then calls Update itself,
 * which is the step that raises the complete or the error event. The handlers collect what arrives
 * in two vectors, so a test can check that one kind of event came and the other did not. Reset and
 * Dispose both drop the current request.
 */
#include "shell/StageWebRequestAgentHelperCustom.h"

#include "engine/Engine.h"
#include "engine/HttpRequest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using rb::StageWebRequestAgentHelperCustom;
using rb::engine::Engine;

namespace {

// A real HTTP server on loopback that answers /echo with what it was sent, and 404 elsewhere.
class AgentTest : public testing::Test {
protected:
    // Brings the server up first and then subscribes both handlers, since the helper sends nothing
    // unless both kinds are present.
    void SetUp() override {
        Engine::Reset();
        m_Server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Written on the server thread before the reply goes out; the test reads it after the
            // transfer is done.
            m_ContentType = req.get_header_value("Content-Type");
            res.set_content("echo:" + req.body, "application/json");
        });
        // Binding before the thread starts makes the port known at once, and letting the system
        // pick it avoids clashes with ports in use.
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // stop() before the loop has started is lost and the join would hang.
        while (!m_Server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        agent.AddCompleteHandler([this](const void*, const auto& e) {
            // Copies the bytes into a string, so the result can be compared as text after the
            // event is over.
            completes.emplace_back(e.WebResponseBytes.begin(), e.WebResponseBytes.end());
        });
        agent.AddErrorHandler([this](const void*, const auto& e) { errors.push_back(e.ErrorMessage); });
    }
    void TearDown() override {
        // stop() ends the listening loop, without which join() would wait forever. The thread must
        // be joined before its destructor runs, since destroying a joinable std::thread terminates
        // the program.
        m_Server.stop();
        m_Thread.join();
        Engine::Reset();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // Frames until the transfer has finished; the agent's own poll is left to the test.
    bool PollUntilDone() {
        // Also ends when there is no current request, so the caller's own checks decide what that
        // means. The wait is in real time because the transfer goes over a real socket.
        return Engine::RunUntilReal(
            [this] { return agent.CurrentRequest() == nullptr || agent.CurrentRequest()->IsDone(); }, 10);
    }

    StageWebRequestAgentHelperCustom agent;
    std::vector<std::string> completes;
    std::vector<std::string> errors;
    std::string m_ContentType;

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
};

TEST_F(AgentTest, PostSendsJsonAndReportsTheBodyOnceUntilReset) {
    agent.Request(Url("/echo"), Bytes(R"({"Version":"1.0"})"), {});
    ASSERT_TRUE(PollUntilDone());
    agent.Update();
    EXPECT_EQ(m_ContentType, "application/json");
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_EQ(completes.front(), R"(echo:{"Version":"1.0"})");
    EXPECT_TRUE(errors.empty());

    // Still finished: it reports each frame until the agent resets it.
    agent.Update();
    // The list grows from 1 to 2 because Update does not clear the finished request by itself.
    EXPECT_EQ(completes.size(), 2u);
    agent.Reset();
    EXPECT_EQ(agent.CurrentRequest(), nullptr);
    agent.Update();
    EXPECT_EQ(completes.size(), 2u);
}

// A 404 is a completed transfer with a bad status, while the second request never gets a
// connection; both must end in the error event.
TEST_F(AgentTest, HttpAndNetworkErrorsRaiseTheErrorEventOnly) {
    agent.Request(Url("/missing"), Bytes("{}"), {});
    ASSERT_TRUE(PollUntilDone());
    agent.Update();
    EXPECT_TRUE(completes.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("404"), std::string::npos) << errors.front();
    agent.Reset();

    // Drops the 404 message, so that the last check can be met by the second failure alone.
    errors.clear();
    agent.Request("http://127.0.0.1:1/none", Bytes("{}"), {});
    ASSERT_TRUE(PollUntilDone());
    agent.Update();
    EXPECT_TRUE(completes.empty());
    // Checks just for a message, since the text of a connection error depends on the network
    // layer.
    EXPECT_FALSE(errors.empty());
}

// With a complete handler but no error handler, Request returns without creating a request.
TEST(AgentLifecycleTest, WithoutBothReceiversNothingIsSent) {
    StageWebRequestAgentHelperCustom lonely;
    lonely.AddCompleteHandler([](const void*, const auto&) {});
    lonely.Request("http://127.0.0.1:1/none", {}, {});
    EXPECT_EQ(lonely.CurrentRequest(), nullptr);
}

TEST_F(AgentTest, DisposeDisposesTheRequestOnceAndEndsTheHelper) {
    agent.Request(Url("/echo"), Bytes("{}"), {});
    ASSERT_NE(agent.CurrentRequest(), nullptr);
    agent.Dispose();
    EXPECT_TRUE(agent.IsDisposed());
    EXPECT_EQ(agent.CurrentRequest(), nullptr);
    // A second call must leave the helper disposed and must not touch the request that is already
    // gone.
    agent.Dispose();
    EXPECT_TRUE(agent.IsDisposed());

    // A disposed helper starts nothing more.
    agent.Request(Url("/echo"), Bytes("{}"), {});
    EXPECT_EQ(agent.CurrentRequest(), nullptr);
    agent.Update();
    EXPECT_TRUE(completes.empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
