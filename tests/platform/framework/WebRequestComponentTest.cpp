/*
 * Runs WebRequestComponent against real servers on loopback: an httplib echo server for ordinary
 * posts, and a scripted raw socket for broken, oversized or slow answers. AddWebRequest returns a
 * serial id, and the outcome arrives later as an event while frames run. The fixture turns each
 * event into a string in m_Seen, with failure texts also in m_Errors, so tests run the loop until
 * enough entries are there. The servers work on threads of their own, which must be released from
 * their blocking calls before they are joined.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "FrameworkFixture.h"
#include "engine/WakeSignal.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "framework/webrequest/WebRequestEvents.h"

namespace rb::framework::testing {
namespace {

// A hostile HTTP server on loopback: it takes one connection, reads the request head and then writes whatever
// its script writes, raw, before it hangs up. Writes fail once the client has gone, which ends any script.
class ScriptedHttpPeer {
public:
    using Script = std::function<void(asio::ip::tcp::socket&)>;
    // Port 0 lets the system pick a free port. The acceptor is bound and listening once
    // constructed, so Port() is valid and a client may connect before the thread reaches accept.
    explicit ScriptedHttpPeer(Script script) : m_Acceptor(m_Io, {asio::ip::make_address("127.0.0.1"), 0}) {
        m_Thread = std::thread([this, script = std::move(script)] {
            asio::ip::tcp::socket socket(m_Io);
            std::error_code error;
            m_Acceptor.accept(socket, error);
            // The destructor's own connection is accepted here like any other; the flag, set
            // before it connects, keeps the script from running on it.
            if (error || m_bStopping) {
                return;
            }
            asio::streambuf head;
            // This may read past the blank line; such bytes of the request body stay in this
            // buffer and the script does not see them.
            asio::read_until(socket, head, "\r\n\r\n", error);
            script(socket);
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, error);
        });
    }
    ~ScriptedHttpPeer() {
        // A peer nobody called still waits in accept: one connection of its own lets it go.
        m_bStopping = true;
        asio::ip::tcp::socket wake(m_Io);
        std::error_code error;
        // If a client was already served, this connection just waits in the backlog, and the join
        // lasts until the script ends.
        wake.connect(m_Acceptor.local_endpoint(), error);
        m_Thread.join();
    }
    int Port() const { return m_Acceptor.local_endpoint().port(); }

    // Writes what it can; false once the client has gone.
    static bool Write(asio::ip::tcp::socket& socket, const std::string& bytes) {
        std::error_code error;
        // Writes the whole string or reports an error. True means the system took the bytes, not
        // that the client read them.
        asio::write(socket, asio::buffer(bytes), error);
        return !error;
    }

private:
    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor;
    // Set by the destroying thread and read by the peer's thread, hence atomic.
    std::atomic<bool> m_bStopping = false;
    std::thread m_Thread;
};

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
        // Two agents let two requests run at once. Tests that need them one at a time lower this
        // before their first request.
        m_Web->m_WebRequestAgentHelperCount = 2;
        Subscribe<WebRequestSuccessEventArgs>([this](const auto& e) {
            m_LastBodySize = e.WebResponseBytes.size();
            // An entry is "ok", the serial id, the address, the body and the user data, joined by
            // spaces. The cast throws for user data that is not a std::string, so tests pass one
            // explicitly.
            m_Seen.push_back("ok " + std::to_string(e.SerialId) + " " + e.WebRequestUri + " " +
                             std::string(e.WebResponseBytes.begin(), e.WebResponseBytes.end()) + " " +
                             std::any_cast<std::string>(e.UserData));
        });
        Subscribe<WebRequestFailureEventArgs>([this](const auto& e) {
            // A failure goes into both lists, so an empty m_Errors next to a filled m_Seen means
            // success.
            m_Seen.push_back("fail " + std::to_string(e.SerialId));
            m_Errors.push_back(e.ErrorMessage);
        });
    }

    void TearDown() override {
        // The thread sits in the listen loop until stop() ends it, so the join has to come second.
        m_Server.stop();
        m_Thread.join();
        FrameworkFixture::TearDown();
    }

    // Port 0 stands for the fixture's own server.
    std::string Url(const std::string& path, int port = 0) const {
        return "http://127.0.0.1:" + std::to_string(port ? port : m_Port) + path;
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    // Frames run until the first outcome, or 0 when none came.
    int FramesUntilAnOutcome() {
        // Counts how often the loop asks the predicate. An old entry in m_Seen would end the wait
        // at the first call, so the list must be empty beforehand.
        int frames = 0;
        const bool seen = engine::Engine::RunUntilReal(
            [&] {
                ++frames;
                return !m_Seen.empty();
            },
            10.0);
        return seen ? frames : 0;
    }
    bool WaitFor(size_t count) {
        // At least, not exactly: two outcomes may arrive between two checks.
        return engine::Engine::RunUntilReal([&] { return m_Seen.size() >= count; }, 10.0);
    }

    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    WebRequestComponent* m_Web = nullptr;
    std::vector<std::string> m_Seen;
    std::vector<std::string> m_Errors;
    std::size_t m_LastBodySize = 0;
};

TEST_F(WebRequestComponentTest, PostSucceedsWithTheBodyAndSerialIdsCount) {
    EXPECT_EQ(m_Web->AddWebRequest(Url("/echo"), Bytes("{\"a\":1}"), std::string("first")), 1);
    EXPECT_EQ(m_Web->AddWebRequest(Url("/echo"), Bytes(""), std::string("second")), 2);
    // No frame has run yet, so no event can have been delivered, however fast the server is.
    EXPECT_TRUE(m_Seen.empty());
    ASSERT_TRUE(WaitFor(2));
    // Both requests are in flight together and may finish in either order.
    std::sort(m_Seen.begin(), m_Seen.end());
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"ok 1 " + Url("/echo") + " got:{\"a\":1} first",
                                                "ok 2 " + Url("/echo") + " got: second"}));
    EXPECT_EQ(m_Web->WorkingAgentCount(), 0);
}

TEST_F(WebRequestComponentTest, NotFoundAndAClosedPortFail) {
    asio::io_context io;
    asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
    const int closedPort = closed.local_endpoint().port();
    // Binding and closing again yields a port number on which nothing listens.
    closed.close();

    m_Web->AddWebRequest(Url("/missing"), Bytes("x"), std::string("404"));
    // Waiting here before the second request fixes which failure is m_Errors[0].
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
    const int frames = FramesUntilAnOutcome();
    ASSERT_GT(frames, 0);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"fail 1"}));
    // A request that blocked the main thread would have held the loop to a frame or two.
    EXPECT_GT(frames, 10);
    // The clock starts after the request was added, so the measured time can fall a little short
    // of the 0.3 s timeout; 250 ms leaves room for that.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

// Each answer ends in one event, the frame loop running throughout; what fails says why.
TEST_F(WebRequestComponentTest, HostileAnswersEndInOneEventWhileTheFramesGoOn) {
    using Socket = asio::ip::tcp::socket;
    // The sizes in the cases below, 1048576 and 1048577, are built around this default.
    EXPECT_EQ(m_Web->m_MaxResponseBodyLength, 1024 * 1024);
    constexpr std::size_t cap = 1024 * 1024;
    constexpr std::size_t flood = 300u * 1024 * 1024;
    // The peer's thread adds to it while the test's thread may read it.
    std::atomic<std::size_t> flooded = 0;
    auto head = [](const std::string& status, const std::string& headers) {
        // The last line break makes the blank line that ends the head, so each header passed in
        // must bring its own.
        return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n";
    };
    struct Case {
        const char* Name;
        ScriptedHttpPeer::Script Script;
        std::string Seen;  // "ok <body size>" or "fail"
        std::string Error; // a part of the failure's text
    };
    const std::vector<Case> cases = {
        {"body of exactly the cap",
         [&](Socket& s) {
             // The limit is inclusive: exactly 1048576 bytes succeed, and the next case fails with
             // one more.
             ScriptedHttpPeer::Write(s, head("200 OK", "Content-Length: 1048576\r\n") + std::string(cap, 'x'));
         },
         "ok 1048576", ""},
        {"announced body over the cap",
         [&](Socket& s) {
             ScriptedHttpPeer::Write(s, head("200 OK", "Content-Length: 1048577\r\n") + std::string(cap + 1, 'x'));
         },
         "fail", "Response body over 1048576 bytes."},
        {"300 MiB with no length",
         [&](Socket& s) {
             const std::string chunk(64 * 1024, 'x');
             if (!ScriptedHttpPeer::Write(s, head("200 OK", "Connection: close\r\n"))) {
                 return;
             }
             // Without a length the client can only count what arrives. The full flood would take
             // 4800 chunks of 64 KiB; a failed write ends it once the client hangs up.
             while (flooded < flood && ScriptedHttpPeer::Write(s, chunk)) {
                 flooded += chunk.size();
             }
         },
         "fail", "Response body over 1048576 bytes."},
        {"truncated body",
         [&](Socket& s) { ScriptedHttpPeer::Write(s, head("200 OK", "Content-Length: 100\r\n") + "{\"Error\": 0"); },
         "fail", ""},
        {"server error", [&](Socket& s) { ScriptedHttpPeer::Write(s, head("503 Busy", "Content-Length: 0\r\n")); },
         "fail", "503"},
        {"client error", [&](Socket& s) { ScriptedHttpPeer::Write(s, head("400 Bad", "Content-Length: 0\r\n")); },
         "fail", "400"},
        {"no HTTP at all", [&](Socket& s) { ScriptedHttpPeer::Write(s, "\x16\x03\x01garbage\r\n\r\n"); }, "fail", ""},
        {"hang-up before an answer", [](Socket&) {}, "fail", ""},
        {"slow body past the timeout",
         [&](Socket& s) {
             if (!ScriptedHttpPeer::Write(s, head("200 OK", "Content-Length: 1000\r\n"))) {
                 return;
             }
             // Bytes keep coming, one each 50 ms, for up to 5 s against a timeout of 1 s. A
             // timeout that restarted with each byte would not end this in time.
             for (int i = 0; i < 100 && ScriptedHttpPeer::Write(s, "x"); ++i) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
             }
         },
         "fail", ""},
    };
    m_Web->m_Timeout = 1.0f;
    m_Web->m_WebRequestAgentHelperCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Seen.clear();
        m_Errors.clear();
        m_Web->RemoveAllWebRequests();
        // Lives for one case: its destructor joins the thread, so no script runs on into the next
        // case or past the final check of the flood.
        ScriptedHttpPeer peer(c.Script);
        m_Web->AddWebRequest(Url("/login", peer.Port()), Bytes("{}"), std::string("hostile"));
        const int frames = FramesUntilAnOutcome();
        ASSERT_GT(frames, 0);
        // A second event for the same request would show up in these extra frames.
        engine::Engine::RunFrames(3);
        ASSERT_EQ(m_Seen.size(), 1u);
        // Successes are compared by body size, as in "ok 1048576", so a mismatch does not print a
        // megabyte of text.
        EXPECT_EQ(m_Errors.empty() ? "ok " + std::to_string(m_LastBodySize) : "fail", c.Seen);
        if (!c.Error.empty()) {
            ASSERT_EQ(m_Errors.size(), 1u);
            EXPECT_NE(m_Errors.front().find(c.Error), std::string::npos) << m_Errors.front();
        }
        EXPECT_GT(frames, 2) << "the main thread was held";
    }
    // The flood was cut off near the cap: the rest was never read, so the server could not send it.
    EXPECT_LT(flooded.load(), flood / 4);
}

TEST_F(WebRequestComponentTest, RemovedRequestEndsWithoutAnEvent) {
    m_Web->m_WebRequestAgentHelperCount = 1;
    int first = m_Web->AddWebRequest(Url("/echo"), Bytes("a"), std::string("a"));
    int second = m_Web->AddWebRequest(Url("/echo"), Bytes("b"), std::string("b"));
    // The first request holds the only agent, so the second has to wait until the removal frees
    // it.
    EXPECT_EQ(m_Web->WaitingTaskCount(), 1);
    EXPECT_TRUE(m_Web->RemoveWebRequest(first));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"ok " + std::to_string(second) + " " + Url("/echo") + " got:b b"}));
}

TEST_F(WebRequestComponentTest, AnAnswerWakesTheSleepingLoopAndARemovedSilentRequestEndsAtOnce) {
    // Nothing else wakes the loop here: only the transfer's end can.
    engine::WakeSignal::Clear();
    const auto start = std::chrono::steady_clock::now();
    m_Web->AddWebRequest(Url("/echo"), Bytes("a"), std::string("a"));
    engine::WakeSignal::Wait(30.0);
    EXPECT_TRUE(engine::WakeSignal::IsPending());
    // Wait also returns when its 30 s run out; ending within 10 s shows that the signal woke it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_TRUE(WaitFor(1));
    EXPECT_EQ(m_Seen.front(), "ok 1 " + Url("/echo") + " got:a a");

    // A server that reads the request and never answers, until the client hangs up.
    ScriptedHttpPeer silent([](asio::ip::tcp::socket& socket) {
        std::error_code error;
        asio::streambuf rest;
        // Reads until the connection ends, so this thread finishes only when the client lets go,
        // and the peer's destructor waits for that.
        asio::read(socket, rest, error);
    });
    const int silentId = m_Web->AddWebRequest(Url("/", silent.Port()), Bytes("b"), std::string("b"));
    // The predicate is never true: the loop simply runs for 0.2 s so that the request gets under
    // way.
    engine::Engine::RunUntilReal([] { return false; }, 0.2);
    const auto removed = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_Web->RemoveWebRequest(silentId));
    EXPECT_LT(std::chrono::steady_clock::now() - removed, std::chrono::seconds(10));
    engine::Engine::RunUntilReal([] { return false; }, 0.2);
    // The one entry is the earlier echo; the removed request added none, even with 0.2 s more of
    // frames.
    EXPECT_EQ(m_Seen.size(), 1u);
}

} // namespace
} // namespace rb::framework::testing
