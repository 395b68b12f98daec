/*
 * Plays the gateway's end of a socket for tests: one thread runs the I/O, accepting a single
 * client and collecting its bytes, while the test thread reads the results. The received bytes and
 * the two flags are shared under m_Mutex; socket operations asked for by the test are posted to
 * the I/O thread instead. SplitFrames and MakeFrame translate between raw bytes and gateway
 * frames.
 */
#include "LoopbackPeer.h"

namespace rb::test {

// Port 0 lets the system choose a free port, which is read back before the thread starts. The
// accept is queued first too, since run() returns at once when it has no work.
LoopbackPeer::LoopbackPeer()
    : m_Acceptor(m_Io, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)), m_Socket(m_Io) {
    m_Port = m_Acceptor.local_endpoint().port();
    m_Acceptor.async_accept(m_Socket, [this](const asio::error_code& error) {
        if (error) {
            return;
        }
        {
            std::lock_guard lock(m_Mutex);
            m_bAccepted = true;
        }
        Read();
    });
    m_Thread = std::thread([this] { m_Io.run(); });
}

LoopbackPeer::~LoopbackPeer() {
    // Once the thread has joined nothing else touches the sockets; their destructors close them.
    m_Io.stop();
    // Joining relies on the stop() before it: a pending accept or read would otherwise keep run()
    // going.
    m_Thread.join();
}

// Each completed read starts the next, so one read at a time uses m_Chunk. An error ends the chain
// and marks the connection closed.
void LoopbackPeer::Read() {
    m_Socket.async_read_some(asio::buffer(m_Chunk), [this](const asio::error_code& error, std::size_t size) {
        {
            std::lock_guard lock(m_Mutex);
            if (error) {
                m_bClosed = true;
                return;
            }
            m_Received.append(m_Chunk.data(), size);
        }
        Read();
    });
}

bool LoopbackPeer::Accepted() const {
    std::lock_guard lock(m_Mutex);
    return m_bAccepted;
}

bool LoopbackPeer::Closed() const {
    std::lock_guard lock(m_Mutex);
    return m_bClosed;
}

std::string LoopbackPeer::Received() const {
    std::lock_guard lock(m_Mutex);
    return m_Received;
}

void LoopbackPeer::Write(std::string bytes) {
    // The shared string is captured by the completion handler, which keeps the buffer alive until
    // the whole write has finished.
    asio::post(m_Io, [this, data = std::make_shared<std::string>(std::move(bytes))] {
        asio::async_write(m_Socket, asio::buffer(*data), [data](const asio::error_code&, std::size_t) {});
    });
}

void LoopbackPeer::Close() {
    asio::post(m_Io, [this] {
        asio::error_code ignored;
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    });
}

void LoopbackPeer::Reset() {
    asio::post(m_Io, [this] {
        asio::error_code ignored;
        // Lingering for zero seconds makes close drop the connection with a TCP reset.
        m_Socket.set_option(asio::socket_base::linger(true, 0), ignored);
        m_Socket.close(ignored);
    });
}

std::vector<WireFrame> SplitFrames(const std::string& bytes) {
    std::vector<WireFrame> frames;
    std::size_t at = 0;
    auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // at never passes the end, so the unsigned subtraction cannot wrap. For 02 00 00 00 10 27 the
    // length is 2, the id 0x2710 (10000) and the body empty, and at moves on by 6.
    while (bytes.size() - at >= 4) {
        WireFrame frame;
        frame.Length = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16;
        frame.Flag = byte(at + 3);
        // A length below 2 could not hold the id, and would make the body size negative.
        if (frame.Length < 2 || bytes.size() - at - 4 < static_cast<std::size_t>(frame.Length)) {
            break;
        }
        frame.Id = byte(at + 4) | byte(at + 5) << 8;
        frame.Body = bytes.substr(at + 6, frame.Length - 2);
        frames.push_back(frame);
        at += 4 + frame.Length;
    }
    return frames;
}

std::string MakeFrame(int id, const std::string& body, int flag) {
    // The casts below keep the low 8 bits of each shift, giving little-endian fields. A 3-byte
    // body gives length 5.
    const std::size_t length = body.size() + 2;
    std::string frame = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
                         static_cast<char>(flag),   static_cast<char>(id),          static_cast<char>(id >> 8)};
    return frame + body;
}

} // namespace rb::test
