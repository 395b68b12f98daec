#pragma once

#include <asio.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rb::test {

// The gateway's side of one TCP connection on 127.0.0.1, run on its own thread: it records every byte the
// client sends and writes whatever the test gives it.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return m_Port; }
    bool Accepted() const;
    bool Closed() const;
    std::string Received() const;
    void Write(std::string bytes);
    // Closes the connection from the gateway's side.
    void Close();
    // Ends the connection with a reset instead of an orderly close.
    void Reset();

private:
    void Read();

    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor;
    asio::ip::tcp::socket m_Socket;
    int m_Port = 0;
    std::array<char, 4096> m_Chunk{};
    mutable std::mutex m_Mutex;
    std::string m_Received;
    bool m_bAccepted = false;
    bool m_bClosed = false;
    std::thread m_Thread;
};

// One gateway frame as it travels: length field, flag, id and body.
struct WireFrame {
    int Length = 0;
    int Flag = 0;
    int Id = 0;
    std::string Body;
};

// Splits complete frames off the front of a byte stream; an incomplete tail stays unsplit.
std::vector<WireFrame> SplitFrames(const std::string& bytes);

// A frame on the wire: 24-bit length (2 + body), flag, 16-bit id, body.
std::string MakeFrame(int id, const std::string& body, int flag = 0);

} // namespace rb::test
