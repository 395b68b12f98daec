#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/network/INetworkChannel.h"
#include "framework/network/INetworkChannelHelper.h"
#include "framework/network/INetworkTransport.h"
#include "framework/network/NetworkEvents.h"
#include "framework/network/NetworkFrame.h"

namespace rb::framework {

class EventComponent;

// A TCP channel. The socket lives on the channel's own io_context thread, which connects, writes, reads whole
// frames and decodes them through the helper; everything it learns reaches the main thread through a locked
// queue that Update drains. Sends, heartbeats, handlers and events all happen in Update, on the main thread.
class TcpNetworkChannel : public INetworkChannel {
public:
    // Calls helper->Initialize(this) before returning. events receives the channel events (fired queued).
    TcpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper, EventComponent* events);
    // Retires the channel.
    ~TcpNetworkChannel() override;
    // Closes without a closed event and shuts the helper down; the channel does nothing more. Once only.
    void Retire();

    const std::string& Name() const override { return m_Name; }
    bool Connected() const override { return m_State == State::Connected; }
    void Connect(const std::string& ipAddress, int port, std::any userData = {}) override;
    // Packets sent while connecting go out once connected; on a channel that is not connected (not yet, or no
    // longer) each is dropped with a send error event.
    void Send(std::shared_ptr<Packet> packet) override;
    void RegisterHandler(std::shared_ptr<IPacketHandler> handler) override;
    // Raises the closed event when the channel was connected.
    void Close() override;
    float HeartBeatInterval() const override { return m_HeartBeatInterval; }
    void SetHeartBeatInterval(float seconds) override { m_HeartBeatInterval = seconds; }

    // Seconds a connect may take before it ends in a connect error; 0 leaves it to the system.
    float ConnectTimeout() const { return m_ConnectTimeout; }
    void SetConnectTimeout(float seconds) { m_ConnectTimeout = seconds; }
    // A header announcing a longer packet is a deserialise error: the peer is not speaking the protocol.
    static constexpr int MaxPacketLength = 16 * 1024 * 1024;
    // While this many frames, or this many bytes of them, wait for the main thread, the socket is not read: a
    // flood then fills the peer's send buffer and slows the peer, not the client's memory. One packet is always
    // taken, however long. A connect takes the limits in force then.
    void SetInboxLimit(int packets, int bytes);
    int InboxPacketLimit() const { return m_InboxPacketLimit; }
    int InboxByteLimit() const { return m_InboxByteLimit; }
    // Frames received and not yet handed on; the main thread hands them on in its next update.
    int PendingFrameCount() const;

    INetworkChannelHelper* Helper() const { return m_Helper.get(); }
    int SentPacketCount() const { return m_SentPacketCount; }
    int ReceivedPacketCount() const { return m_ReceivedPacketCount; }
    // Real seconds since the last heartbeat (or the connect).
    float HeartBeatElapseSeconds() const { return m_HeartBeatElapse; }

    void Update(float elapseSeconds, float realElapseSeconds);

    // Sees every packet of every channel on the main thread: sent ones once serialised, received ones before
    // their handler. The client's executable prints its play log from it. Set it on the main thread too.
    using PacketObserver = std::function<void(const INetworkChannel& channel, const Packet& packet, bool bSent)>;
    static void SetPacketObserver(PacketObserver observer) { s_PacketObserver = std::move(observer); }
    // Channels connected from now on read and write through `transport` instead of a socket; null restores
    // sockets. Set it on the main thread.
    static void SetTransport(std::shared_ptr<INetworkTransport> transport) { s_Transport = std::move(transport); }
    // Sees, on the main thread, each connect outcome and end that a channel reads from its socket or transport
    // (connected, closed by the peer, an error), before the channel acts on it: with the frames both ways, what a
    // transport must say to play a session back.
    using HappeningObserver =
        std::function<void(const INetworkChannel& channel, const INetworkTransport::Happening& happening)>;
    static void SetHappeningObserver(HappeningObserver observer) { s_HappeningObserver = std::move(observer); }

    // A frame tap is told of every whole frame of every channel, both ways, on the main thread: sent frames as
    // they are serialised, received ones in their order among the channel's events, before their packet is
    // dispatched, whether or not they decoded. Add and remove taps on the main thread, never from inside one; a
    // tap sees the frames that arrive after it was added. With no tap the channel keeps no frame of its own.
    using FrameTap = std::function<void(const NetworkFrame& frame)>;
    // Answers the handle that removes it.
    static int AddFrameTap(FrameTap tap);
    static void RemoveFrameTap(int handle);

private:
    enum class State { Idle, Connecting, Connected, Closed };
    struct Session;
    struct Inbound {
        // A Frame is only the bytes of a received frame for the taps; what it decoded to follows it.
        enum class Kind { Connected, Packet, CustomError, Error, PeerClosed, Frame } What = Kind::Connected;
        std::shared_ptr<Packet> ReceivedPacket;
        // What the kinds other than Packet carry. Kept apart, so that the one record every received packet makes
        // is a few words to build, move and drop.
        struct Details {
            std::any CustomErrorData;
            NetworkErrorCode ErrorCode = NetworkErrorCode::Unknown;
            std::string ErrorMessage;
            std::string FrameBytes;
            std::chrono::steady_clock::time_point FrameTime;
            int FrameMessageId = NetworkFrame::NoMessageId;
        };
        std::unique_ptr<Details> More;

        static Inbound Of(Kind what) {
            Inbound inbound;
            inbound.What = what;
            inbound.More = std::make_unique<Details>();
            return inbound;
        }
        static Inbound Received(std::shared_ptr<Packet> packet) {
            Inbound inbound;
            inbound.What = Kind::Packet;
            inbound.ReceivedPacket = std::move(packet);
            return inbound;
        }
        static Inbound Custom(std::any data) {
            Inbound inbound = Of(Kind::CustomError);
            inbound.More->CustomErrorData = std::move(data);
            return inbound;
        }
        static Inbound Error(NetworkErrorCode code, std::string message) {
            Inbound inbound = Of(Kind::Error);
            inbound.More->ErrorCode = code;
            inbound.More->ErrorMessage = std::move(message);
            return inbound;
        }
    };

    // io thread
    void ReadSome(Session* session);
    // Decodes and queues the whole frames received; false when reading must stop (an error, or a full inbox).
    bool SplitFrames(Session* session);
    void DoWrite(Session* session);
    void OnSocketError(Session* session, NetworkErrorCode code, const std::error_code& ec);
    void Push(Session* session, Inbound inbound);
    enum class Decoding { NeedBytes, Full, Broken };
    // Decodes whole frames into the session's decoded list while the inbox has room for them.
    Decoding DecodeFrames(Session* session, int packetRoom, int byteRoom);
    // Moves the decoded list into the inbox under one lock; false when the inbox is now full, and then reading
    // waits for the main thread.
    bool QueueDecoded(Session* session);

    // main thread
    // Feeds what the transport read into the session, as the io thread does with what the socket read.
    void PumpTransport(Session* session);
    void EndSession();
    void CloseSession(bool bByPeer);
    void RaiseError(NetworkErrorCode code, const std::string& message);
    void Dispatch(std::shared_ptr<Packet> packet);
    void FlushSends();
    void FireEvent(std::shared_ptr<GameEventArgs> e);
    void Tap(NetworkFrame::Direction way, std::chrono::steady_clock::time_point time, int messageId,
             std::string_view bytes) const;
    void Observe(INetworkTransport::Happening::Kind what, NetworkErrorCode code = NetworkErrorCode::Unknown,
                 const std::string& message = {}) const;

    inline static PacketObserver s_PacketObserver;
    inline static std::vector<std::pair<int, FrameTap>> s_FrameTaps;
    inline static int s_NextFrameTapHandle = 0;
    // Read by the receive threads, which copy a frame's bytes only while some tap listens.
    inline static std::atomic<bool> s_bTapping = false;
    inline static std::shared_ptr<INetworkTransport> s_Transport;
    inline static HappeningObserver s_HappeningObserver;

    std::string m_Name;
    std::shared_ptr<INetworkChannelHelper> m_Helper;
    EventComponent* m_Events;
    std::map<int, std::shared_ptr<IPacketHandler>> m_Handlers;
    State m_State = State::Idle;
    std::any m_ConnectUserData;
    float m_HeartBeatInterval = 30;
    float m_ConnectTimeout = 10;
    int m_InboxPacketLimit = 2048;
    int m_InboxByteLimit = 4 * 1024 * 1024;
    bool m_bRetired = false;
    float m_HeartBeatElapse = 0;
    int m_SentPacketCount = 0;
    int m_ReceivedPacketCount = 0;

    std::unique_ptr<Session> m_Session;
    // The inbox buffer taken at the last update, kept for its capacity.
    std::vector<Inbound> m_SpareInbox;
    std::mutex m_SendMutex;
    std::deque<std::shared_ptr<Packet>> m_SendQueue;
    // Set with the lock held when a packet is queued: a frame that sends nothing takes no lock.
    std::atomic<bool> m_bSendQueued{false};
};

} // namespace rb::framework
