#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/BaseComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/network/IPacketHandler.h"
#include "framework/network/NetworkComponent.h"
#include "framework/network/NetworkEvents.h"
#include "framework/network/TcpNetworkChannel.h"

namespace rb::framework {
namespace {

// A small wire format of the test's own: 2-byte little-endian length, then 1-byte id and payload.
// Ids 98 and 97 make the decoder throw (a standard exception, an int), id 99 makes it answer none with custom error
// data, id 1 is the heartbeat. A length of 0xffff stands for the largest length a header can announce.
struct TestPacket : Packet {
    TestPacket(int id, std::string payload) : PacketId(id), Payload(std::move(payload)) {}
    int GetId() const override { return PacketId; }
    void Clear() override {}
    int PacketId;
    std::string Payload;
};

struct TestHeader : IPacketHeader {
    explicit TestHeader(int length) : Length(length) {}
    int GetPacketLength() const override { return Length; }
    int Length;
};

std::string WireFrame(int id, const std::string& payload) {
    std::string bytes;
    size_t length = payload.size() + 1;
    bytes.push_back(static_cast<char>(length & 0xff));
    bytes.push_back(static_cast<char>(length >> 8));
    bytes.push_back(static_cast<char>(id));
    return bytes + payload;
}

struct TestHelper : INetworkChannelHelper {
    INetworkChannel* Channel = nullptr;
    int Initialized = 0;
    int ShutdownCalls = 0;
    int Prepared = 0;
    int HeartBeats = 0;

    int PacketHeaderLength() const override { return 2; }
    void Initialize(INetworkChannel* channel) override {
        Channel = channel;
        ++Initialized;
    }
    void Shutdown() override {
        Channel = nullptr;
        ++ShutdownCalls;
    }
    void PrepareForConnecting() override { ++Prepared; }
    bool SendHeartBeat() override {
        ++HeartBeats;
        Channel->Send(std::make_shared<TestPacket>(1, ""));
        return true;
    }
    bool Serialize(std::shared_ptr<Packet> packet, std::ostream& destination) override {
        auto& p = static_cast<TestPacket&>(*packet);
        destination << WireFrame(p.PacketId, p.Payload);
        return true;
    }
    std::shared_ptr<IPacketHeader> DeserializePacketHeader(ByteStream& source, std::any&) override {
        const std::string_view b = source.Read(2);
        const int length = static_cast<unsigned char>(b[0]) | static_cast<unsigned char>(b[1]) << 8;
        return std::make_shared<TestHeader>(length == 0xffff ? std::numeric_limits<int>::max() : length);
    }
    std::shared_ptr<Packet> DeserializePacket(const IPacketHeader& header, ByteStream& source,
                                              std::any& customErrorData) override {
        if (source.Remaining() != static_cast<size_t>(header.GetPacketLength())) {
            throw std::runtime_error("stream does not hold exactly the frame");
        }
        const std::string body(source.Read(source.Remaining()));
        int id = static_cast<unsigned char>(body[0]);
        if (id == 98) {
            throw std::runtime_error("bad body");
        }
        if (id == 97) {
            throw 97;
        }
        if (id == 99) {
            customErrorData = std::string("unknown 99");
            return nullptr;
        }
        return std::make_shared<TestPacket>(id, body.substr(1));
    }
};

struct PacketEvent : GameEventArgs {
    static constexpr int EventId = 500;
    int Id() const override { return EventId; }
    std::string Text;
};

// Turns packets into queued events, as a client's handlers do, so packets and channel events share one order.
struct QueueingHandler : IPacketHandler {
    QueueingHandler(int id, EventComponent& events) : Id(id), Events(events) {}
    int GetId() const override { return Id; }
    void Handle(const void*, std::shared_ptr<Packet> packet) override {
        auto e = std::make_shared<PacketEvent>();
        e->Text = std::to_string(Id) + ":" + static_cast<TestPacket&>(*packet).Payload;
        Events.Fire(this, e);
    }
    int Id;
    EventComponent& Events;
};

class TcpNetworkChannelTest : public testing::Test {
protected:
    void SetUp() override {
        for (int id : {NetworkConnectedEventArgs::EventId, NetworkClosedEventArgs::EventId,
                       NetworkErrorEventArgs::EventId, NetworkCustomErrorEventArgs::EventId, PacketEvent::EventId}) {
            m_Events.Subscribe(id, [this](const void*, const GameEventArgs& e) { Record(e); });
        }
        m_Helper = std::make_shared<TestHelper>();
        m_Channel = m_Network.CreateNetworkChannel("main", m_Helper);
        for (int id : {2, 3}) {
            m_Channel->RegisterHandler(std::make_shared<QueueingHandler>(id, m_Events));
        }
    }

    void Record(const GameEventArgs& e) {
        if (e.Id() == NetworkConnectedEventArgs::EventId) {
            m_Log.push_back("connected");
        } else if (e.Id() == NetworkClosedEventArgs::EventId) {
            m_Log.push_back("closed");
        } else if (e.Id() == NetworkErrorEventArgs::EventId) {
            m_Log.push_back("error");
        } else if (e.Id() == PacketEvent::EventId) {
            m_Log.push_back(static_cast<const PacketEvent&>(e).Text);
        } else {
            auto& custom = static_cast<const NetworkCustomErrorEventArgs&>(e);
            m_Log.push_back("custom " + std::any_cast<std::string>(custom.CustomErrorData));
        }
    }

    void Frame(float realElapse = 0) {
        m_Network.FrameworkUpdate(0, realElapse);
        m_Events.FrameworkUpdate(0, 0);
    }

    // Runs frames until the condition holds, bounded by wall time since the peer is a real socket.
    bool RunUntil(const std::function<bool()>& condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            Frame();
            if (condition()) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    bool Logged(const std::string& line) const { return std::find(m_Log.begin(), m_Log.end(), line) != m_Log.end(); }

    // Accepts the channel's connection on a loopback listener.
    void ConnectToPeer() {
        m_Acceptor.open(asio::ip::tcp::v4());
        m_Acceptor.bind({asio::ip::address_v4::loopback(), 0});
        m_Acceptor.listen();
        m_Channel->Connect("127.0.0.1", m_Acceptor.local_endpoint().port(), std::string("user"));
        m_Acceptor.accept(m_Peer);
        // A broken channel must fail the test, not hang it.
        timeval timeout{5, 0};
        setsockopt(m_Peer.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ASSERT_TRUE(RunUntil([&] { return m_Channel->Connected() && Logged("connected"); }));
    }

    void PeerWrite(const std::string& bytes) { asio::write(m_Peer, asio::buffer(bytes)); }

    std::string PeerRead(size_t count) {
        std::string bytes(count, '\0');
        asio::read(m_Peer, asio::buffer(bytes));
        return bytes;
    }

    EventComponent m_Events;
    NetworkComponent m_Network;
    std::shared_ptr<TestHelper> m_Helper;
    INetworkChannel* m_Channel = nullptr;
    std::vector<std::string> m_Log;
    asio::io_context m_PeerIo;
    asio::ip::tcp::acceptor m_Acceptor{m_PeerIo};
    asio::ip::tcp::socket m_Peer{m_PeerIo};
};

TEST_F(TcpNetworkChannelTest, CreationInitialisesHelperAndDestroyShutsItDown) {
    EXPECT_EQ(m_Helper->Initialized, 1);
    EXPECT_EQ(m_Helper->Channel, m_Channel);
    EXPECT_EQ(m_Network.GetNetworkChannel("main"), m_Channel);
    EXPECT_EQ(m_Network.CreateNetworkChannel("main", std::make_shared<TestHelper>()), nullptr);
    EXPECT_TRUE(m_Network.DestroyNetworkChannel("main"));
    EXPECT_EQ(m_Helper->ShutdownCalls, 1);
    EXPECT_FALSE(m_Network.HasNetworkChannel("main"));
}

TEST_F(TcpNetworkChannelTest, DeliversSplitAndCoalescedFramesToTheirHandlers) {
    ConnectToPeer();
    EXPECT_EQ(m_Helper->Prepared, 1);

    std::string first = WireFrame(2, "hello");
    PeerWrite(first.substr(0, 4));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_FALSE(Logged("2:hello")) << "half a frame must not be delivered";
    PeerWrite(first.substr(4));
    ASSERT_TRUE(RunUntil([&] { return Logged("2:hello"); }));
    // Split inside the header too.
    std::string second = WireFrame(3, "hi");
    PeerWrite(second.substr(0, 1));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    PeerWrite(second.substr(1));
    ASSERT_TRUE(RunUntil([&] { return Logged("3:hi"); }));

    // Several frames in one write, an empty payload among them, in order.
    PeerWrite(WireFrame(3, "a") + WireFrame(2, "") + WireFrame(3, "c"));
    ASSERT_TRUE(RunUntil([&] { return Logged("3:c"); }));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "2:hello", "3:hi", "3:a", "2:", "3:c"}));
}

TEST_F(TcpNetworkChannelTest, SendsQueuedPacketsThroughTheHelper) {
    ConnectToPeer();
    m_Channel->Send(std::make_shared<TestPacket>(5, "xy"));
    m_Channel->Send(std::make_shared<TestPacket>(6, ""));
    Frame();
    EXPECT_EQ(PeerRead(8), WireFrame(5, "xy") + WireFrame(6, ""));
}

TEST_F(TcpNetworkChannelTest, NonePacketRaisesCustomErrorAndTheConnectionGoesOn) {
    ConnectToPeer();
    PeerWrite(WireFrame(2, "before") + WireFrame(99, "zzz") + WireFrame(3, "after"));
    ASSERT_TRUE(RunUntil([&] { return Logged("3:after"); }));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "2:before", "custom unknown 99", "3:after"}));
    EXPECT_TRUE(m_Channel->Connected());
}

TEST_F(TcpNetworkChannelTest, HelperExceptionRaisesErrorAndClosesTheChannel) {
    for (int throwingId : {98, 97}) {
        m_Log.clear();
        m_Acceptor.close();
        m_Peer = asio::ip::tcp::socket(m_PeerIo);
        ConnectToPeer();
        PeerWrite(WireFrame(throwingId, "") + WireFrame(2, "never"));
        ASSERT_TRUE(RunUntil([&] { return Logged("error"); })) << throwingId;
        EXPECT_FALSE(m_Channel->Connected());
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
        EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "error"})) << throwingId;
        // The peer sees the connection end.
        std::error_code ec;
        char byte;
        m_Peer.read_some(asio::buffer(&byte, 1), ec);
        EXPECT_TRUE(ec);
    }
}

TEST_F(TcpNetworkChannelTest, HeartbeatEveryThirtySecondsOfRealTimeNotRestartedByTraffic) {
    ConnectToPeer();
    EXPECT_FLOAT_EQ(m_Channel->HeartBeatInterval(), 30);
    Frame(20);
    PeerWrite(WireFrame(2, "traffic"));
    ASSERT_TRUE(RunUntil([&] { return Logged("2:traffic"); }));
    Frame(9.5f);
    Frame(0.5f);
    EXPECT_EQ(PeerRead(3), WireFrame(1, ""));
    Frame(29);
    m_Channel->Send(std::make_shared<TestPacket>(4, ""));
    Frame(1);
    // The packet queued before that frame, then the second heartbeat: exactly those, nothing earlier.
    EXPECT_EQ(PeerRead(6), WireFrame(4, "") + WireFrame(1, ""));
}

TEST_F(TcpNetworkChannelTest, EngineFramesOfAPausedGameStillBringTheHeartbeat) {
    ConnectToPeer();
    engine::Engine::Reset();
    engine::GameObject::Create("Framework")->AddComponent<BaseComponent>()->PauseGame();
    engine::Engine::RunFor(29.9);
    EXPECT_EQ(m_Helper->HeartBeats, 0);
    engine::Engine::RunFor(0.2);
    EXPECT_EQ(m_Helper->HeartBeats, 1);
    EXPECT_EQ(PeerRead(3), WireFrame(1, ""));
    engine::Engine::Reset();
}

TEST_F(TcpNetworkChannelTest, RefusedConnectionRaisesOneError) {
    unsigned short port;
    {
        asio::ip::tcp::acceptor probe(m_PeerIo, {asio::ip::address_v4::loopback(), 0});
        port = probe.local_endpoint().port();
    }
    m_Channel->Connect("127.0.0.1", port);
    ASSERT_TRUE(RunUntil([&] { return Logged("error"); }));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(m_Log, (std::vector<std::string>{"error"}));
    EXPECT_FALSE(m_Channel->Connected());
}

TEST_F(TcpNetworkChannelTest, PeerCloseRaisesClosedAndResetRaisesOneError) {
    ConnectToPeer();
    m_Peer.close();
    ASSERT_TRUE(RunUntil([&] { return Logged("closed"); }));
    EXPECT_FALSE(m_Channel->Connected());

    m_Log.clear();
    m_Acceptor.close();
    m_Peer = asio::ip::tcp::socket(m_PeerIo);
    ConnectToPeer();
    // Linger 0 makes the close a reset.
    m_Peer.set_option(asio::socket_base::linger(true, 0));
    m_Peer.close();
    ASSERT_TRUE(RunUntil([&] { return Logged("error"); }));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "error"}));
}

// A packet handler may destroy its own channel, as a logout does; the channel's update is still running then.
struct DestroyingHandler : IPacketHandler {
    explicit DestroyingHandler(NetworkComponent& network) : Network(network) {}
    int GetId() const override { return 4; }
    void Handle(const void*, std::shared_ptr<Packet>) override {
        ++Calls;
        Network.DestroyNetworkChannel("main");
    }
    NetworkComponent& Network;
    int Calls = 0;
};

TEST_F(TcpNetworkChannelTest, AHandlerDestroyingItsChannelEndsItAtOnce) {
    auto handler = std::make_shared<DestroyingHandler>(m_Network);
    m_Channel->RegisterHandler(handler);
    ConnectToPeer();
    PeerWrite(WireFrame(4, "") + WireFrame(2, "after"));
    ASSERT_TRUE(RunUntil([&] { return !m_Network.HasNetworkChannel("main"); }));
    EXPECT_EQ(handler->Calls, 1);
    EXPECT_EQ(m_Helper->ShutdownCalls, 1);
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_FALSE(Logged("2:after")) << "nothing is dispatched after the destroy";
    std::error_code ec;
    char byte;
    m_Peer.read_some(asio::buffer(&byte, 1), ec);
    EXPECT_TRUE(ec) << "the peer sees the connection end";
}

TEST_F(TcpNetworkChannelTest, AnOversizedPacketLengthRaisesErrorAndClosesTheChannel) {
    ConnectToPeer();
    PeerWrite(std::string("\xff\xff", 2) + "x");
    ASSERT_TRUE(RunUntil([&] { return Logged("error"); }));
    EXPECT_FALSE(m_Channel->Connected());
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "error"}));
}

TEST_F(TcpNetworkChannelTest, AConnectThatNeverCompletesEndsInOneErrorAfterTheTimeout) {
    // A listener whose accept queue is full drops further connection requests, so a connect to it hangs.
    m_Acceptor.open(asio::ip::tcp::v4());
    m_Acceptor.bind({asio::ip::address_v4::loopback(), 0});
    m_Acceptor.listen(0);
    std::vector<asio::ip::tcp::socket> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.emplace_back(m_PeerIo, asio::ip::tcp::v4());
        fillers.back().non_blocking(true);
        // The system call itself: asio's own connect waits for the outcome even on a non-blocking socket.
        asio::ip::tcp::endpoint endpoint = m_Acceptor.local_endpoint();
        // Its answer is "in progress"; the backlog it fills is what counts.
        static_cast<void>(
            ::connect(fillers.back().native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto* channel = dynamic_cast<TcpNetworkChannel*>(m_Channel);
    ASSERT_NE(channel, nullptr);
    EXPECT_FLOAT_EQ(channel->ConnectTimeout(), 10);
    channel->SetConnectTimeout(0.3f);
    const auto start = std::chrono::steady_clock::now();
    m_Channel->Connect("127.0.0.1", m_Acceptor.local_endpoint().port());
    ASSERT_TRUE(RunUntil([&] { return Logged("error"); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(m_Log, (std::vector<std::string>{"error"}));
    EXPECT_FALSE(m_Channel->Connected());

    // Destroyed while it still connects (as a new login does), the channel goes at once, not at the timeout.
    channel->SetConnectTimeout(30);
    m_Channel->Connect("127.0.0.1", m_Acceptor.local_endpoint().port());
    const auto destroyed = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_Network.DestroyNetworkChannel("main"));
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::seconds(5));
}

// While the main thread has not taken what arrived, the socket is not read: a flood fills the peer's send
// buffer instead of the client's memory, and nothing is lost or reordered once the frames run again.
TEST_F(TcpNetworkChannelTest, AFullInboxStopsTheReadingUntilTheMainThreadTakesIt) {
    struct Case {
        const char* Name;
        int PacketLimit;
        int ByteLimit;
        int PayloadSize;
        int Pending; // packets waiting when reading stops
    };
    const Case cases[] = {
        {"packet limit", 8, 1 << 20, 10, 8},
        {"byte limit", 1000, 4096, 1000, 5}, // four frames of 1003 bytes fit, the fifth fills it
        {"a frame longer than the byte limit is still taken", 1000, 10, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Acceptor.close();
        m_Peer = asio::ip::tcp::socket(m_PeerIo);
        auto* channel = static_cast<TcpNetworkChannel*>(m_Channel);
        channel->SetInboxLimit(c.PacketLimit, c.ByteLimit);
        ConnectToPeer();
        m_Log.clear();
        constexpr int count = 200;
        std::string flood;
        for (int i = 0; i < count; ++i) {
            flood +=
                WireFrame(2 + i % 2, std::to_string(i) + std::string(c.PayloadSize - std::to_string(i).size(), '.'));
        }
        PeerWrite(flood);
        // No frame runs: what the io thread read waits, and it stops at the limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(channel->PendingFrameCount(), c.Pending);

        int frames = 0;
        ASSERT_TRUE(RunUntil([&] {
            ++frames;
            return m_Log.size() == count;
        }));
        EXPECT_GE(frames, count / c.Pending);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(m_Log[i].substr(0, m_Log[i].find('.')), std::to_string(2 + i % 2) + ":" + std::to_string(i));
        }
        EXPECT_TRUE(m_Channel->Connected());
    }

    // Frames that decode to no packet but to a custom error count the same: two of 6 bytes fill the last limit.
    PeerWrite([] {
        std::string unknown;
        for (int i = 0; i < 200; ++i) {
            unknown += WireFrame(99, "zzz");
        }
        return unknown;
    }());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(static_cast<TcpNetworkChannel*>(m_Channel)->PendingFrameCount(), 2);
    ASSERT_TRUE(RunUntil([&] { return m_Log.size() == 400; }));
}

TEST_F(TcpNetworkChannelTest, AFloodSlowsTheSenderInsteadOfGrowingTheClient) {
    static_cast<TcpNetworkChannel*>(m_Channel)->SetInboxLimit(64, 1 << 20);
    ConnectToPeer();
    const std::string chunk = [] {
        std::string frames;
        while (frames.size() < 64 * 1024) {
            frames += WireFrame(2, std::string(1000, 'x'));
        }
        return frames;
    }();
    constexpr std::size_t flood = 256u * 1024 * 1024;
    m_Peer.non_blocking(true);
    std::size_t sent = 0;
    // The peer writes as fast as the client takes it; with no frames run the client takes one inbox's worth.
    for (int idle = 0; sent < flood && idle < 20;) {
        std::error_code error;
        const std::size_t written = m_Peer.write_some(asio::buffer(chunk), error);
        if (error == asio::error::would_block) {
            ++idle;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        ASSERT_FALSE(error) << error.message();
        sent += written;
    }
    EXPECT_LT(sent, flood / 8) << "the client kept reading what nobody took";
    EXPECT_LE(static_cast<TcpNetworkChannel*>(m_Channel)->PendingFrameCount(), 64);
    m_Peer.non_blocking(false);
}

// Tells of the packets it handles at once, where the queueing handler's events come a frame update later.
struct NotingHandler : IPacketHandler {
    NotingHandler(int id, std::function<void()> note) : Id(id), Note(std::move(note)) {}
    int GetId() const override { return Id; }
    void Handle(const void*, std::shared_ptr<Packet>) override { Note(); }
    int Id;
    std::function<void()> Note;
};

TEST_F(TcpNetworkChannelTest, AFrameTapSeesEveryWholeFrameBothWaysInTheOrderTheClientMetThem) {
    struct Seen {
        NetworkFrame::Direction Way;
        int MessageId;
        std::string Bytes;
        std::chrono::steady_clock::time_point Time;
        bool operator==(const Seen& other) const {
            return Way == other.Way && MessageId == other.MessageId && Bytes == other.Bytes;
        }
    };
    std::vector<Seen> seen;
    const int handle = TcpNetworkChannel::AddFrameTap([&](const NetworkFrame& frame) {
        EXPECT_EQ(frame.Channel, m_Channel);
        seen.push_back({frame.Way, frame.MessageId, std::string(frame.Bytes), frame.Time});
    });
    // Marks where the packet was dispatched: after its frame was tapped.
    m_Channel->RegisterHandler(std::make_shared<NotingHandler>(6, [&] {
        seen.push_back({NetworkFrame::Direction::Received, 0, "handled", {}});
    }));
    ConnectToPeer();
    const auto start = std::chrono::steady_clock::now();
    m_Channel->Send(std::make_shared<TestPacket>(5, "out"));
    Frame();
    EXPECT_EQ(PeerRead(6), WireFrame(5, "out"));
    // One frame split across writes, a frame that decodes to none, then one whose decoder throws.
    const std::string split = WireFrame(6, "in");
    PeerWrite(split.substr(0, 1));
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    PeerWrite(split.substr(1) + WireFrame(99, "?") + WireFrame(98, "bad"));
    ASSERT_TRUE(RunUntil([&] { return Logged("error"); }));
    TcpNetworkChannel::RemoveFrameTap(handle);

    using enum NetworkFrame::Direction;
    EXPECT_EQ(seen, (std::vector<Seen>{{Sent, 5, WireFrame(5, "out"), {}},
                                       {Received, 6, split, {}},
                                       {Received, 0, "handled", {}},
                                       {Received, NetworkFrame::NoMessageId, WireFrame(99, "?"), {}},
                                       {Received, NetworkFrame::NoMessageId, WireFrame(98, "bad"), {}}}));
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "custom unknown 99", "error"}));
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_GE(seen[0].Time, start);
    EXPECT_GE(seen[1].Time, seen[0].Time);
    EXPECT_GE(seen[4].Time, seen[3].Time);

    // Removed, the tap hears nothing more.
    seen.clear();
    m_Acceptor.close();
    m_Peer = asio::ip::tcp::socket(m_PeerIo);
    ConnectToPeer();
    m_Channel->Send(std::make_shared<TestPacket>(5, ""));
    PeerWrite(WireFrame(6, "x"));
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, (std::vector<Seen>{{Received, 0, "handled", {}}}));
}

TEST_F(TcpNetworkChannelTest, BadAddressRaisesAnError) {
    m_Channel->Connect("not-an-ip", 80);
    Frame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"error"}));
    EXPECT_EQ(m_Helper->Prepared, 0);
}

// Stands in for the socket with what a script says the peer did, and notes what the channel asked of it.
struct ScriptedTransport : INetworkTransport {
    std::vector<std::string> Calls;
    std::vector<Happening> Next;

    void Connect(const std::string& channel, const std::string& ipAddress, int port) override {
        Calls.push_back("connect " + channel + " " + ipAddress + ":" + std::to_string(port));
    }
    void Write(const std::string& channel, int messageId, std::string_view bytes) override {
        Calls.push_back("write " + channel + " " + std::to_string(messageId) + " " + std::string(bytes));
    }
    std::vector<Happening> Read(const std::string&) override { return std::exchange(Next, {}); }
    void Close(const std::string& channel) override { Calls.push_back("close " + channel); }

    void Say(Happening::Kind what, std::string bytes = {}) {
        Happening happening;
        happening.What = what;
        happening.Bytes = std::move(bytes);
        Next.push_back(std::move(happening));
    }
};

TEST_F(TcpNetworkChannelTest, ATransportBeneathTheChannelIsFramedDecodedAndWrittenAsASocketWouldBe) {
    auto transport = std::make_shared<ScriptedTransport>();
    TcpNetworkChannel::SetTransport(transport);
    // Process-wide: a failed assertion must not leave them to the tests after this one.
    struct Restore {
        ~Restore() {
            TcpNetworkChannel::SetTransport(nullptr);
            TcpNetworkChannel::SetHappeningObserver(nullptr);
        }
    } restore;
    std::vector<std::string> observed;
    TcpNetworkChannel::SetHappeningObserver([&](const INetworkChannel& channel, const INetworkTransport::Happening& h) {
        observed.push_back(channel.Name() + " " + std::to_string(static_cast<int>(h.What)));
    });
    auto* channel = static_cast<TcpNetworkChannel*>(m_Channel);
    channel->SetInboxLimit(2, 1 << 20);
    // No listener: a socket could not connect here.
    m_Channel->Connect("127.0.0.1", 9, std::string("user"));
    m_Channel->Send(std::make_shared<TestPacket>(5, "early"));
    transport->Say(INetworkTransport::Happening::Kind::Connected);
    Frame();
    ASSERT_TRUE(m_Channel->Connected());
    // A frame cut in its header and body across two reads, then three in one read past the inbox limit of two:
    // the third waits for the next update, as it would on a paused socket.
    const std::string first = WireFrame(2, "split");
    transport->Say(INetworkTransport::Happening::Kind::Bytes, first.substr(0, 1));
    transport->Say(INetworkTransport::Happening::Kind::Bytes, first.substr(1, 3));
    Frame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected"}));
    transport->Say(INetworkTransport::Happening::Kind::Bytes, first.substr(4) + WireFrame(3, "a") + WireFrame(2, "b"));
    Frame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "2:split", "3:a"}));
    Frame();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"connected", "2:split", "3:a", "2:b"}));
    transport->Say(INetworkTransport::Happening::Kind::PeerClosed);
    Frame();
    EXPECT_EQ(m_Log.back(), "closed");
    EXPECT_FALSE(m_Channel->Connected());
    EXPECT_EQ(transport->Calls, (std::vector<std::string>{"connect main 127.0.0.1:9",
                                                          "write main 5 " + WireFrame(5, "early"), "close main"}));
    EXPECT_EQ(observed, (std::vector<std::string>{"main 0", "main 2"}));
}

} // namespace
} // namespace rb::framework
