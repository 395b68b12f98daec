#include <gtest/gtest.h>

#include <httplib.h>

#include <asio.hpp>
#include <chrono>
#include <thread>

#include "FrameworkFixture.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "framework/webrequest/WebRequestEvents.h"

namespace rb::framework::testing {
namespace {

class WebRequestComponentTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        m_Server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("got:" + request.body, "text/plain");
        });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_Port, 0);
        // Bound and listening already, so requests queue until the loop runs.
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // stop() before the loop has started is lost and the join would hang.
        while (!m_Server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        m_Web = m_Object->AddComponent<WebRequestComponent>();
        m_Web->m_WebRequestAgentHelperCount = 2;
        Subscribe<WebRequestSuccessEventArgs>([this](const auto& e) {
            m_Seen.push_back("ok " + std::to_string(e.SerialId) + " " + e.WebRequestUri + " " +
                             std::string(e.WebResponseBytes.begin(), e.WebResponseBytes.end()) + " " +
                             std::any_cast<std::string>(e.UserData));
        });
        Subscribe<WebRequestFailureEventArgs>([this](const auto& e) {
            m_Seen.push_back("fail " + std::to_string(e.SerialId));
            m_Errors.push_back(e.ErrorMessage);
        });
    }

    void TearDown() override {
        m_Server.stop();
        m_Thread.join();
        FrameworkFixture::TearDown();
    }

    std::string Url(const std::string& path, int port = 0) const {
        return "http://127.0.0.1:" + std::to_string(port ? port : m_Port) + path;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    bool WaitFor(size_t count) {
        return engine::Engine::RunUntilReal([&] { return m_Seen.size() >= count; }, 10.0);
    }

    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    WebRequestComponent* m_Web = nullptr;
    std::vector<std::string> m_Seen;
    std::vector<std::string> m_Errors;
};

TEST_F(WebRequestComponentTest, PostSucceedsWithTheBodyAndSerialIdsCount) {
    EXPECT_EQ(m_Web->AddWebRequest(Url("/echo"), Bytes("{\"a\":1}"), std::string("first")), 1);
    EXPECT_EQ(m_Web->AddWebRequest(Url("/echo"), Bytes(""), std::string("second")), 2);
    EXPECT_TRUE(m_Seen.empty());
    ASSERT_TRUE(WaitFor(2));
    std::sort(m_Seen.begin(), m_Seen.end());
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"ok 1 " + Url("/echo") + " got:{\"a\":1} first",
                                                "ok 2 " + Url("/echo") + " got: second"}));
    EXPECT_EQ(m_Web->WorkingAgentCount(), 0);
}

TEST_F(WebRequestComponentTest, NotFoundAndAClosedPortFail) {
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
    const int closedPort = closed.local_endpoint().port();
    closed.close();

    m_Web->AddWebRequest(Url("/missing"), Bytes("x"), std::string("404"));
    ASSERT_TRUE(WaitFor(1));
    m_Web->AddWebRequest(Url("/echo", closedPort), Bytes("x"), std::string("closed"));
    ASSERT_TRUE(WaitFor(2));
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"fail 1", "fail 2"}));
    EXPECT_NE(m_Errors[0].find("404"), std::string::npos) << m_Errors[0];
    EXPECT_FALSE(m_Errors[1].empty());
}

TEST_F(WebRequestComponentTest, AServerThatNeverAnswersFailsAfterTheTimeout) {
    // Connections complete in the kernel's backlog, but nothing ever reads or answers.
    asio::io_context io;
    asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
    m_Web->m_Timeout = 0.3f;
    m_Web->AddWebRequest(Url("/echo", silent.local_endpoint().port()), Bytes("x"), std::string("silent"));
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    ASSERT_TRUE(engine::Engine::RunUntilReal(
        [&] {
            ++frames;
            return !m_Seen.empty();
        },
        10.0));
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"fail 1"}));
    // A request that blocked the main thread would have held the loop to a frame or two.
    EXPECT_GT(frames, 10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST_F(WebRequestComponentTest, RemovedRequestEndsWithoutAnEvent) {
    m_Web->m_WebRequestAgentHelperCount = 1;
    int first = m_Web->AddWebRequest(Url("/echo"), Bytes("a"), std::string("a"));
    int second = m_Web->AddWebRequest(Url("/echo"), Bytes("b"), std::string("b"));
    EXPECT_EQ(m_Web->WaitingTaskCount(), 1);
    EXPECT_TRUE(m_Web->RemoveWebRequest(first));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"ok " + std::to_string(second) + " " + Url("/echo") + " got:b b"}));
}

} // namespace
} // namespace rb::framework::testing
