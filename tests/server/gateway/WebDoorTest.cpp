#include <gtest/gtest.h>

#include <asio.hpp>
#include <httplib.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ServerFixture.h"
#include "Wire.h"
#include "server/gateway/Frame.h"
#include "server/gateway/WebDoor.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"

namespace rb::server::test {
namespace {

namespace fs = std::filesystem;

// A page's WebSocket, spoken by hand on a blocking socket with a receive deadline: the handshake, masked frames
// of any opcode and length, and the frames the door sends back.
class PageSocket {
public:
    struct Message {
        int Opcode = 0;
        std::string Payload;
    };

    explicit PageSocket(uint16_t port) : m_Socket(m_Io) {
        m_Socket.connect({asio::ip::make_address("127.0.0.1"), port});
        const std::string request = "GET /gateway HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: binary\r\n\r\n";
        asio::write(m_Socket, asio::buffer(request));
        std::error_code error;
        asio::read_until(m_Socket, asio::dynamic_buffer(m_In), "\r\n\r\n", error);
        const std::size_t end = m_In.find("\r\n\r\n");
        Answer = m_In.substr(0, end);
        m_In.erase(0, end == std::string::npos ? m_In.size() : end + 4);
    }

    void Send(int opcode, const std::string& payload) {
        std::string frame(1, static_cast<char>(0x80 | opcode));
        if (payload.size() < 126) {
            frame.push_back(static_cast<char>(0x80 | payload.size()));
        } else {
            frame.push_back(static_cast<char>(0x80 | 127));
            for (int shift = 56; shift >= 0; shift -= 8) {
                frame.push_back(static_cast<char>((static_cast<uint64_t>(payload.size()) >> shift) & 0xFF));
            }
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < payload.size(); ++i) {
            frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
        }
        std::error_code error;
        asio::write(m_Socket, asio::buffer(frame), error);
    }

    // The next message, or none when the connection ends or the deadline passes.
    std::optional<Message> Receive() {
        if (!Fill(2)) {
            return std::nullopt;
        }
        Message message;
        message.Opcode = static_cast<unsigned char>(m_In[0]) & 0x0F;
        uint64_t length = static_cast<unsigned char>(m_In[1]) & 0x7F;
        std::size_t head = 2;
        if (length >= 126) {
            const std::size_t bytes = length == 126 ? 2 : 8;
            if (!Fill(2 + bytes)) {
                return std::nullopt;
            }
            length = 0;
            for (std::size_t i = 0; i < bytes; ++i) {
                length = length << 8 | static_cast<unsigned char>(m_In[2 + i]);
            }
            head += bytes;
        }
        if (!Fill(head + length)) {
            return std::nullopt;
        }
        message.Payload = m_In.substr(head, length);
        m_In.erase(0, head + length);
        return message;
    }

    // The close code the door ended with (0 when it ended without a close frame).
    int CloseCode() {
        while (auto message = Receive()) {
            if (message->Opcode == 8) {
                return message->Payload.size() >= 2 ? static_cast<unsigned char>(message->Payload[0]) << 8 |
                                                          static_cast<unsigned char>(message->Payload[1])
                                                    : 1005;
            }
        }
        return 0;
    }

    std::string Answer;
    // How long a read waits for the door.
    int WaitMs = 5000;

private:
    bool Fill(std::size_t count) {
        while (m_In.size() < count) {
            // Asio's blocking read waits in poll() itself, past any socket timeout: the deadline is kept here.
            pollfd ready{m_Socket.native_handle(), POLLIN, 0};
            if (::poll(&ready, 1, WaitMs) != 1) {
                return false;
            }
            char chunk[4096];
            std::error_code error;
            const std::size_t read = m_Socket.read_some(asio::buffer(chunk), error);
            if (error) {
                return false;
            }
            m_In.append(chunk, read);
        }
        return true;
    }

    asio::io_context m_Io;
    asio::ip::tcp::socket m_Socket;
    std::string m_In;
};

std::string FrameBytes(uint16_t id, const google::protobuf::Message& message) {
    return *Frame::Encode(id, message);
}

class WebDoorTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        m_Page = fs::temp_directory_path() / ("rb-webdoor-" + std::to_string(::getpid()));
        fs::remove_all(m_Page);
        fs::create_directories(m_Page / "sub");
        std::ofstream(m_Page / "ringboard.html") << "<html>page</html>";
        std::ofstream(m_Page / "ringboard.js") << "var Module;";
        std::ofstream(m_Page.parent_path() / ("rb-webdoor-secret-" + std::to_string(::getpid()))) << "secret";
        fs::create_symlink(m_Page.parent_path() / ("rb-webdoor-secret-" + std::to_string(::getpid())),
                           m_Page / "sub" / "leak");
        Settings.Web = true;
        Settings.WebPort = 0;
        Settings.WebRoot = m_Page.string();
        Start();
        ASSERT_NE(Server->WebPort(), 0);
    }
    void TearDown() override {
        ServerFixture::TearDown();
        fs::remove_all(m_Page);
        fs::remove(m_Page.parent_path() / ("rb-webdoor-secret-" + std::to_string(::getpid())));
    }

    // The page is still served: the door outlived what came before.
    void ExpectServing() {
        httplib::Client http("127.0.0.1", Server->WebPort());
        const auto page = http.Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->body, "<html>page</html>");
    }

    fs::path m_Page;
};

TEST_F(WebDoorTest, ServesThePageFilesAndNothingOutsideItsFolder) {
    httplib::Client http("127.0.0.1", Server->WebPort());
    const auto script = http.Get("/ringboard.js?v=2");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
    struct Case {
        const char* Target;
        int Status;
    };
    for (const Case& c : {Case{"/../rb-webdoor-secret", 404}, Case{"/%2e%2e/%2e%2e/etc/passwd", 404},
                          Case{"/sub/../../etc/passwd", 404}, Case{"/sub/leak", 404}, Case{"/sub", 404},
                          Case{"/missing.js", 404}, Case{"/ringboard.html%00.png", 404}}) {
        const auto answer = http.Get(c.Target);
        ASSERT_TRUE(answer) << c.Target;
        EXPECT_EQ(answer->status, c.Status) << c.Target;
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << c.Target;
    }
    EXPECT_EQ(http.Post("/ringboard.html", "x", "text/plain")->status, 405);
}

TEST_F(WebDoorTest, AnswersTheLoginServiceSameOriginAndPointsThePageAtItself) {
    httplib::Client http("127.0.0.1", Server->WebPort());
    const std::string door = "127.0.0.1:" + std::to_string(Server->WebPort());
    const auto info = http.Post("/srvinfo", R"({"Version":"1.0.0"})", "application/json");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    const nlohmann::json srv = nlohmann::json::parse(info->body);
    EXPECT_EQ(srv["Login"], door);
    EXPECT_EQ(srv["Gateway"], door);
    const auto bad = http.Post("/srvinfo", "{broken", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

TEST_F(WebDoorTest, CarriesTheGatewayFramesBothWays) {
    int status = 0;
    const nlohmann::json login = PostLogin("web-player", Settings.LoginPassword, "1.0.0", status);
    ASSERT_EQ(status, 200);
    PageSocket page(Server->WebPort());
    ASSERT_NE(page.Answer.find(" 101 "), std::string::npos) << page.Answer;
    EXPECT_NE(page.Answer.find("Sec-WebSocket-Protocol: binary"), std::string::npos) << page.Answer;
    ptm::ClientVertifyReq verify;
    verify.set_uid(login["UID"].get<uint64_t>());
    verify.set_token(login["Token"].get<std::string>());
    page.Send(2, FrameBytes(ptm::Cmd_ClientVertifyReq, verify));
    // Each message is one whole frame, the first the verification's answer.
    const auto answer = page.Receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Opcode, 2);
    ASSERT_GE(answer->Payload.size(), Wire::HeadLength + Wire::IdLength);
    EXPECT_EQ(Wire::HeadLength + Wire::ReadLength(answer->Payload.data()), answer->Payload.size());
    EXPECT_EQ(Wire::ReadId(answer->Payload.data() + Wire::HeadLength), ptm::Cmd_ClientVertifySucceedRet);
}

TEST_F(WebDoorTest, RefusesWhatIsNotOneWholeBinaryFrameAndStaysUp) {
    ptm::ClientVertifyReq verify;
    verify.set_uid(1);
    verify.set_token("t");
    const std::string whole = FrameBytes(ptm::Cmd_ClientVertifyReq, verify);
    struct Case {
        const char* What;
        int Opcode;
        std::string Payload;
        int CloseCode;
    };
    const Case cases[] = {
        {"text instead of binary", 1, "hello", 1003},
        {"half a frame", 2, whole.substr(0, whole.size() / 2), 1002},
        {"a frame and a half", 2, whole + whole.substr(0, 5), 1002},
        {"shorter than a frame head", 2, "ab", 1002},
        {"over the gateway's frame limit", 2, std::string(Wire::HeadLength + Settings.MaxFrameLength + 1, 'x'), 1009},
    };
    for (const Case& c : cases) {
        PageSocket page(Server->WebPort());
        ASSERT_NE(page.Answer.find(" 101 "), std::string::npos) << c.What;
        page.Send(c.Opcode, c.Payload);
        EXPECT_EQ(page.CloseCode(), c.CloseCode) << c.What;
    }
    ExpectServing();
}

TEST_F(WebDoorTest, ClosesAConnectionThatNeverVerifiesAsTheGatewayDoes) {
    PageSocket page(Server->WebPort());
    ASSERT_NE(page.Answer.find(" 101 "), std::string::npos);
    // The gateway's own deadline, on its clock: the door closes the page's end when the gateway closes its own.
    // The clock moves until then, as the relay's connection reaches the gateway a moment after the page's.
    page.WaitMs = 200;
    int code = 0;
    for (int i = 0; i < 25 && code == 0; ++i) {
        Clock->Advance(Settings.VerifyTimeoutMs + 1);
        code = page.CloseCode();
    }
    EXPECT_EQ(code, 1001);
    ExpectServing();
}

} // namespace
} // namespace rb::server::test
