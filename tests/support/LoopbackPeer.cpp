#include "LoopbackPeer.h"

#include "Wire.h"

namespace rb::test {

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
    m_Thread.join();
}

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
        m_Socket.set_option(asio::socket_base::linger(true, 0), ignored);
        m_Socket.close(ignored);
    });
}

std::vector<WireFrame> SplitFrames(const std::string& bytes) {
    std::vector<WireFrame> frames;
    std::size_t at = 0;
    while (bytes.size() - at >= Wire::HeadLength) {
        WireFrame frame;
        frame.Length = static_cast<int>(Wire::ReadLength(bytes.data() + at));
        frame.Flag = Wire::ReadFlag(bytes.data() + at);
        if (frame.Length < static_cast<int>(Wire::IdLength) ||
            bytes.size() - at - Wire::HeadLength < static_cast<std::size_t>(frame.Length)) {
            break;
        }
        frame.Id = Wire::ReadId(bytes.data() + at + Wire::HeadLength);
        frame.Body = bytes.substr(at + Wire::BodyOffset, frame.Length - Wire::IdLength);
        frames.push_back(frame);
        at += Wire::HeadLength + frame.Length;
    }
    return frames;
}

std::string MakeFrame(int id, const std::string& body, int flag) {
    std::string frame(Wire::BodyOffset, '\0');
    Wire::WriteHead(frame.data(), static_cast<std::uint16_t>(id), body.size());
    frame[Wire::FlagOffset] = static_cast<char>(flag);
    return frame + body;
}

} // namespace rb::test
