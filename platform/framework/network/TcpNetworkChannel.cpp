#include "framework/network/TcpNetworkChannel.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "engine/WakeSignal.h"
#include "framework/event/EventComponent.h"
#include "framework/network/FrameSplitter.h"

namespace rb::framework {

namespace {

// Runs one helper call and answers the text of what it threw. Nothing may escape: on the io thread an escaped
// exception would end the process.
template <class Call>
std::optional<std::string> Failure(Call&& call) {
    try {
        call();
        return std::nullopt;
    } catch (const std::exception& ex) {
        return std::string(ex.what());
    } catch (...) {
        return std::string("The channel helper threw a non-standard exception.");
    }
}

} // namespace

struct TcpNetworkChannel::Session {
    // Must stay the first member: the socket, the timer and the work guard are built from it, and
    // members are destroyed in reverse order, so they are gone before it is.
    asio::io_context Io;
    asio::ip::tcp::socket Socket{Io};
    asio::steady_timer ConnectTimer{Io};
    // Keeps run() from returning while no operation is pending, as when reading is paused and
    // nothing is being written. EndSession releases it so that the thread can finish.
    asio::executor_work_guard<asio::io_context::executor_type> Guard{Io.get_executor()};
    std::thread Thread;
    // io thread: the received bytes, and the head of the frame whose body is awaited.
    std::optional<FrameSplitter> Splitter;
    // Non-null exactly between a head being decoded and its body arriving, so a frame split over
    // several reads resumes at the body instead of reading a second head.
    std::shared_ptr<IPacketHeader> PendingHeader;
    // Its bytes, for the frame taps: the splitter lets go of a head once its body is awaited.
    std::string PendingHeadBytes;
    // The front element is the one being written and stays here until its write completes; the
    // others wait their turn.
    std::deque<std::string> Writes;
    // io thread: set once the main thread ended the session, so nothing more is reported.
    bool Stopped = false;
    // io thread: what one read decoded, queued into the inbox under one lock.
    std::vector<Inbound> Decoded;
    // Size of the counted records in Decoded, heads included. QueueDecoded adds it to InboxBytes
    // and resets it.
    int DecodedBytes = 0;
    std::mutex InboxMutex;
    std::vector<Inbound> Inbox;
    // Set with the lock held whenever the inbox is not empty, so that an update with nothing to take takes no
    // lock: the receive thread then never waits for an idle main thread.
    std::atomic<bool> bInboxFilled{false};
    // The channel's inbox limits when the session began.
    int InboxPacketLimit = 0;
    int InboxByteLimit = 0;
    // Guarded by InboxMutex.
    int InboxPackets = 0;
    int InboxBytes = 0;
    // While this is set no read is outstanding, and it is Update that starts reading again.
    bool bReadPaused = false;
    // Set when the session reads and writes through a transport: then there is no socket and no io thread, and
    // the io thread's work runs on the main thread.
    std::shared_ptr<INetworkTransport> Transport;
};

TcpNetworkChannel::TcpNetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                                     EventComponent* events)
    : m_Name(std::move(name)), m_Helper(std::move(helper)), m_Events(events) {
    // The helper must not be null. Every member is already constructed at this point, so the
    // helper can use the channel from within Initialize, for instance to register handlers.
    m_Helper->Initialize(this);
}

TcpNetworkChannel::~TcpNetworkChannel() {
    Retire();
}

void TcpNetworkChannel::Retire() {
    if (m_bRetired) {
        return;
    }
    m_bRetired = true;
    // Goes before the helper's Shutdown: it joins the io thread, which calls the helper to decode,
    // so no decoding can run during or after Shutdown. Calling EndSession directly is also what
    // keeps the closed event from being raised.
    EndSession();
    m_State = State::Closed;
    m_Helper->Shutdown();
}

void TcpNetworkChannel::Connect(const std::string& ipAddress, int port, std::any userData) {
    if (m_bRetired) {
        engine::Log::Error("Channel '" + m_Name + "' is destroyed; it connects no more.");
        return;
    }
    if (m_Session) {
        Close();
    }
    m_ConnectUserData = std::move(userData);
    std::error_code ec;
    asio::ip::address_v4 address = asio::ip::make_address_v4(ipAddress, ec);
    if (ec || port <= 0 || port > 65535) {
        m_State = State::Closed;
        RaiseError(NetworkErrorCode::ConnectError,
                   "Invalid address '" + ipAddress + ":" + std::to_string(port) + "' for channel '" + m_Name + "'.");
        return;
    }
    m_Helper->PrepareForConnecting();
    m_State = State::Connecting;
    m_Session = std::make_unique<Session>();
    Session* session = m_Session.get();
    session->InboxPacketLimit = m_InboxPacketLimit;
    session->InboxByteLimit = m_InboxByteLimit;
    session->Splitter.emplace(static_cast<size_t>(std::max(0, m_Helper->PacketHeaderLength())));
    if (s_Transport) {
        session->Transport = s_Transport;
        session->Transport->Connect(m_Name, ipAddress, port);
        return;
    }
    asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    if (m_ConnectTimeout > 0) {
        session->ConnectTimer.expires_after(
            std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<float>(m_ConnectTimeout)));
        const std::string message = "Connect to '" + ipAddress + ":" + std::to_string(port) + "' timed out.";
        session->ConnectTimer.async_wait([this, session, message](const std::error_code& error) {
            if (error || session->Stopped) {
                return;
            }
            // Stopped first: the connect handler then sees the abort as already reported.
            session->Stopped = true;
            std::error_code ignored;
            session->Socket.close(ignored);
            Push(session, Inbound::Error(NetworkErrorCode::ConnectError, message));
        });
    }
    session->Socket.async_connect(endpoint, [this, session](const std::error_code& error) {
        if (session->Stopped) {
            return;
        }
        session->ConnectTimer.cancel();
        if (error) {
            OnSocketError(session, NetworkErrorCode::ConnectError, error);
            return;
        }
        std::error_code ignored;
        session->Socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        Push(session, Inbound::Of(Inbound::Kind::Connected));
        ReadSome(session);
    });
    // Named after the channel (Linux keeps 15 characters), so that top, perf and gdb tell it apart.
    session->Thread = std::thread([session, name = ("rb-net-" + m_Name).substr(0, 15)] {
        pthread_setname_np(pthread_self(), name.c_str());
        session->Io.run();
    });
}

void TcpNetworkChannel::Send(std::shared_ptr<Packet> packet) {
    if (!packet) {
        engine::Log::Error("Send a null packet on channel '" + m_Name + "'.");
        return;
    }
    if (m_State != State::Connecting && m_State != State::Connected) {
        const std::string text =
            "Channel '" + m_Name + "' is not connected; packet " + std::to_string(packet->GetId()) + " dropped.";
        if (m_bRetired) {
            engine::Log::Warning(text);
            return;
        }
        // The sender waits for an answer that cannot come; the error tells whoever listens that the channel is
        // dead, at every request, so a caller is never left waiting unheard.
        RaiseError(NetworkErrorCode::SendError, text);
        return;
    }
    std::lock_guard lock(m_SendMutex);
    m_SendQueue.push_back(std::move(packet));
    m_bSendQueued.store(true, std::memory_order_release);
}

void TcpNetworkChannel::RegisterHandler(std::shared_ptr<IPacketHandler> handler) {
    if (!handler) {
        engine::Log::Error("Packet handler is invalid.");
        return;
    }
    // The first handler registered for an id stays; a second one is logged and not kept.
    if (!m_Handlers.emplace(handler->GetId(), handler).second) {
        engine::Log::Error("Packet handler for id " + std::to_string(handler->GetId()) + " is already registered.");
    }
}

void TcpNetworkChannel::Close() {
    CloseSession(false);
}

void TcpNetworkChannel::CloseSession(bool bByPeer) {
    // Read before the state is overwritten below. Closing while still connecting ends the attempt
    // without an event, and a channel that never connected stays Idle.
    bool wasConnected = m_State == State::Connected;
    EndSession();
    if (m_State != State::Idle) {
        m_State = State::Closed;
    }
    if (wasConnected) {
        auto e = std::make_shared<NetworkClosedEventArgs>();
        e->Channel = this;
        e->ClosedByPeer = bByPeer;
        FireEvent(e);
    }
}

void TcpNetworkChannel::SetInboxLimit(int packets, int bytes) {
    // A limit below 1 would pause reading with an empty inbox. Update resumes only after it has
    // taken something, so the channel would then stay paused for good.
    m_InboxPacketLimit = std::max(1, packets);
    m_InboxByteLimit = std::max(1, bytes);
}

int TcpNetworkChannel::PendingFrameCount() const {
    if (!m_Session) {
        return 0;
    }
    std::lock_guard lock(m_Session->InboxMutex);
    // Counts packets and custom errors. Connection records and the frames copied for taps are in
    // the inbox too but are not counted.
    return m_Session->InboxPackets;
}

// The order matters: the transport is read first so its bytes can be handled in this same call,
// the inbox is processed next, and the sends come last so that replies queued by handlers and
// heartbeats leave in this update.
void TcpNetworkChannel::Update(float, float realElapseSeconds) {
    // One batch a frame: a peer that never stops sending must not hold the main thread here.
    if (m_Session) {
        Session* session = m_Session.get();
        bool bResume = false;
        if (session->Transport) {
            PumpTransport(session);
        }
        // The buffers trade places, so an idle frame allocates nothing and a busy one reuses the last one's room.
        std::vector<Inbound> batch = std::move(m_SpareInbox);
        if (session->bInboxFilled.load(std::memory_order_acquire)) {
            std::lock_guard lock(session->InboxMutex);
            // Cleared under the same lock as the swap, so a record pushed just afterwards sets the
            // flag again and cannot be overlooked.
            session->bInboxFilled.store(false, std::memory_order_relaxed);
            batch.swap(session->Inbox);
            // The room is given back when the batch is taken, not as it is handled. The io thread
            // can thus fill a whole new inbox while this batch is still being worked through.
            session->InboxPackets = 0;
            session->InboxBytes = 0;
            if (session->bReadPaused) {
                session->bReadPaused = false;
                // Frames already received come first: the socket may have nothing more to say.
                if (session->Transport) {
                    bResume = true;
                } else {
                    // Posted because the splitter belongs to the io thread. If the leftover frames
                    // fill the inbox again, SplitFrames answers false and no read is started until
                    // a later update.
                    asio::post(session->Io, [this, session] {
                        if (!session->Stopped && SplitFrames(session)) {
                            ReadSome(session);
                        }
                    });
                }
            }
        }
        // Runs after the lock is released, since SplitFrames takes the same non-recursive mutex.
        // What it decodes lands in the inbox for the next update, behind the batch already taken.
        if (bResume) {
            SplitFrames(session);
        }
        for (Inbound& inbound : batch) {
            // A handler may have closed or reconnected the channel; what the old session said is void.
            if (m_Session.get() != session) {
                break;
            }
            switch (inbound.What) {
            case Inbound::Kind::Connected: {
                Observe(INetworkTransport::Happening::Kind::Connected);
                m_State = State::Connected;
                // The first heartbeat is due one full interval after the connection, whatever had
                // elapsed on an earlier one.
                m_HeartBeatElapse = 0;
                auto e = std::make_shared<NetworkConnectedEventArgs>();
                e->Channel = this;
                e->UserData = m_ConnectUserData;
                FireEvent(e);
                break;
            }
            case Inbound::Kind::Packet:
                ++m_ReceivedPacketCount;
                Dispatch(std::move(inbound.ReceivedPacket));
                break;
            case Inbound::Kind::CustomError: {
                auto e = std::make_shared<NetworkCustomErrorEventArgs>();
                e->Channel = this;
                e->CustomErrorData = std::move(inbound.More->CustomErrorData);
                FireEvent(e);
                break;
            }
            case Inbound::Kind::Error:
                Observe(INetworkTransport::Happening::Kind::Error, inbound.More->ErrorCode, inbound.More->ErrorMessage);
                // The batch is a local, so this record and its message outlive the session ended
                // here. An error raises only the error event, not a closed event as well.
                EndSession();
                m_State = State::Closed;
                RaiseError(inbound.More->ErrorCode, inbound.More->ErrorMessage);
                break;
            case Inbound::Kind::PeerClosed:
                Observe(INetworkTransport::Happening::Kind::PeerClosed);
                CloseSession(true);
                break;
            case Inbound::Kind::Frame:
                Tap(NetworkFrame::Direction::Received, inbound.More->FrameTime, inbound.More->FrameMessageId,
                    inbound.More->FrameBytes);
                break;
            }
        }
        // Clearing keeps the capacity, which goes back into the session's inbox at the next swap.
        batch.clear();
        m_SpareInbox = std::move(batch);
    }

    if (m_State == State::Connected && m_HeartBeatInterval > 0) {
        // Real time, so a paused or slowed game still keeps the connection alive.
        m_HeartBeatElapse += realElapseSeconds;
        if (m_HeartBeatElapse >= m_HeartBeatInterval) {
            // The remainder is carried over so the rhythm does not drift: with an interval of 30,
            // reaching 30.2 leaves 0.2. After a long stall the surplus is dropped below: 95 leaves
            // 65, still over 30, so it becomes 0 and one heartbeat goes out instead of three in
            // quick succession.
            m_HeartBeatElapse -= m_HeartBeatInterval;
            if (m_HeartBeatElapse >= m_HeartBeatInterval) {
                m_HeartBeatElapse = 0;
            }
            if (!m_Helper->SendHeartBeat()) {
                engine::Log::Warning("Channel '" + m_Name + "' helper did not send a heartbeat.");
            }
        }
    }
    FlushSends();
}

void TcpNetworkChannel::FlushSends() {
    if (m_State != State::Connected) {
        return;
    }
    if (!m_bSendQueued.load(std::memory_order_acquire)) {
        return;
    }
    std::unique_lock lock(m_SendMutex);
    m_bSendQueued.store(false, std::memory_order_relaxed);
    if (m_SendQueue.empty()) {
        // Most frames send nothing; they allocate nothing for it either (an empty deque allocates).
        return;
    }
    std::deque<std::shared_ptr<Packet>> batch;
    batch.swap(m_SendQueue);
    // Released before the helper, the observer and the taps are called, as a Send from one of them
    // would otherwise lock the same mutex twice. Such a packet waits for the next update.
    lock.unlock();
    for (auto& packet : batch) {
        std::ostringstream out;
        bool serialized = false;
        std::optional<std::string> failure = Failure([&] { serialized = m_Helper->Serialize(packet, out); });
        // A throw leaves the flag false, so both an exception and a plain refusal end the session.
        // The rest of the batch is dropped with it.
        if (!serialized) {
            EndSession();
            m_State = State::Closed;
            RaiseError(NetworkErrorCode::SerializeError, failure.value_or("Serialized packet failure."));
            return;
        }
        ++m_SentPacketCount;
        if (s_PacketObserver) {
            s_PacketObserver(*this, *packet, true);
        }
        std::string bytes = std::move(out).str();
        if (!s_FrameTaps.empty()) {
            Tap(NetworkFrame::Direction::Sent, std::chrono::steady_clock::now(), packet->GetId(), bytes);
        }
        Session* session = m_Session.get();
        if (session->Transport) {
            session->Transport->Write(m_Name, packet->GetId(), bytes);
            continue;
        }
        asio::post(session->Io, [this, session, bytes = std::move(bytes)]() mutable {
            if (session->Stopped) {
                return;
            }
            session->Writes.push_back(std::move(bytes));
            // A size of 1 means no write was in progress. With two packets in one update, the
            // first starts the write and the second only joins the queue, to be picked up when the
            // first completes.
            if (session->Writes.size() == 1) {
                DoWrite(session);
            }
        });
    }
}

void TcpNetworkChannel::DoWrite(Session* session) {
    // The buffer only refers to the string, so it must stay at the front until the handler runs;
    // appending to a deque does not move its elements. One write runs at a time, because
    // overlapping async_write calls could mix their bytes in the stream.
    asio::async_write(session->Socket, asio::buffer(session->Writes.front()),
                      [this, session](const std::error_code& error, size_t) {
                          if (session->Stopped) {
                              return;
                          }
                          if (error) {
                              OnSocketError(session, NetworkErrorCode::SendError, error);
                              return;
                          }
                          session->Writes.pop_front();
                          if (!session->Writes.empty()) {
                              DoWrite(session);
                          }
                      });
}

void TcpNetworkChannel::ReadSome(Session* session) {
    // Bytes are received straight into the splitter's own storage. At most one read is
    // outstanding: the next starts only once the splitter has been told the count and its whole
    // frames are taken out.
    const std::span<char> space = session->Splitter->FreeSpace();
    session->Socket.async_read_some(asio::buffer(space.data(), space.size()),
                                    [this, session](const std::error_code& error, size_t received) {
                                        if (session->Stopped) {
                                            return;
                                        }
                                        if (error) {
                                            OnSocketError(session, NetworkErrorCode::ReceiveError, error);
                                            return;
                                        }
                                        session->Splitter->Received(received);
                                        if (SplitFrames(session)) {
                                            ReadSome(session);
                                        }
                                    });
}

bool TcpNetworkChannel::SplitFrames(Session* session) {
    // Repeats only when decoding stopped for lack of room that has since returned. With a limit of
    // 2048 and 500 waiting, 1548 are decoded; if the main thread took the 500 meanwhile, the inbox
    // holds 1548 and the next round has room for 500.
    while (true) {
        int packetRoom = 0;
        int byteRoom = 0;
        {
            // The main thread only ever empties the inbox, so the room can only grow while this decodes.
            std::lock_guard lock(session->InboxMutex);
            packetRoom = session->InboxPacketLimit - session->InboxPackets;
            byteRoom = session->InboxByteLimit - session->InboxBytes;
        }
        const Decoding decoding = DecodeFrames(session, packetRoom, byteRoom);
        const bool bRoom = QueueDecoded(session);
        if (decoding == Decoding::Broken || !bRoom) {
            return false;
        }
        if (decoding == Decoding::NeedBytes) {
            return true;
        }
        // The room ran out, but the main thread took the inbox meanwhile: there is room again.
    }
}

TcpNetworkChannel::Decoding TcpNetworkChannel::DecodeFrames(Session* session, int packetRoom, int byteRoom) {
    FrameSplitter& splitter = *session->Splitter;
    const int headLength = m_Helper->PacketHeaderLength();
    int packets = 0;
    // The byte check comes before a frame, not after it, so the last one may overshoot. With 10
    // bytes of room a 5000-byte frame is still taken, which lets a frame longer than the whole
    // limit through.
    while (packets < packetRoom && session->DecodedBytes < byteRoom) {
        if (!session->PendingHeader) {
            const std::optional<std::string_view> head = splitter.NextHead();
            if (!head) {
                return Decoding::NeedBytes;
            }
            std::shared_ptr<IPacketHeader> header;
            std::any customErrorData;
            if (auto failure = Failure([&] {
                    ByteStream in(*head);
                    header = m_Helper->DeserializePacketHeader(in, customErrorData);
                })) {
                session->Decoded.push_back(Inbound::Error(NetworkErrorCode::DeserializeError, *failure));
                return Decoding::Broken;
            }
            // Without a length the stream cannot be framed any further.
            if (header && header->GetPacketLength() > MaxPacketLength) {
                session->Decoded.push_back(Inbound::Error(NetworkErrorCode::DeserializeError,
                                                          "Packet length " + std::to_string(header->GetPacketLength()) +
                                                              " is over the limit."));
                return Decoding::Broken;
            }
            if (!header || header->GetPacketLength() < 0) {
                // The helper's own explanation is queued ahead of the error, since the error ends
                // the session and the records behind it are discarded.
                if (customErrorData.has_value()) {
                    session->Decoded.push_back(Inbound::Custom(std::move(customErrorData)));
                }
                session->Decoded.push_back(
                    Inbound::Error(NetworkErrorCode::DeserializeError, "Packet header is invalid."));
                return Decoding::Broken;
            }
            session->PendingHeadBytes.assign(*head);
            splitter.ExpectBody(static_cast<size_t>(header->GetPacketLength()));
            session->PendingHeader = std::move(header);
        }
        const std::optional<std::string_view> body = splitter.NextBody();
        if (!body) {
            return Decoding::NeedBytes;
        }
        // Moving it out leaves PendingHeader null, so the next round starts with a new head, even
        // if this body fails to decode.
        const std::shared_ptr<IPacketHeader> header = std::move(session->PendingHeader);
        // Read once per frame, so the arrival time and the copied bytes agree even if a tap is
        // added or removed on the main thread meanwhile.
        const bool bTapping = s_bTapping.load(std::memory_order_relaxed);
        const auto arrived = bTapping ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        std::shared_ptr<Packet> packet;
        std::any customErrorData;
        const std::optional<std::string> failure = Failure([&] {
            ByteStream in(*body);
            packet = m_Helper->DeserializePacket(*header, in, customErrorData);
        });
        // Queued before the failure is looked at and before the packet, so taps also get frames
        // that did not decode, and get each frame ahead of its packet.
        if (bTapping) {
            Inbound frame = Inbound::Of(Inbound::Kind::Frame);
            frame.More->FrameBytes.reserve(session->PendingHeadBytes.size() + body->size());
            frame.More->FrameBytes.append(session->PendingHeadBytes).append(*body);
            frame.More->FrameTime = arrived;
            frame.More->FrameMessageId = packet ? packet->GetId() : NetworkFrame::NoMessageId;
            session->Decoded.push_back(std::move(frame));
        }
        if (failure) {
            session->Decoded.push_back(Inbound::Error(NetworkErrorCode::DeserializeError, *failure));
            return Decoding::Broken;
        }
        // Head and body both count: an 8-byte head with a 100-byte body takes 108 bytes of the
        // inbox's room.
        const int size = headLength + header->GetPacketLength();
        if (packet) {
            session->Decoded.push_back(Inbound::Received(std::move(packet)));
        } else if (customErrorData.has_value()) {
            session->Decoded.push_back(Inbound::Custom(std::move(customErrorData)));
        } else {
            engine::Log::Warning("Channel '" + m_Name + "' helper returned no packet; frame dropped.");
            // A dropped frame uses up no room, so the loop simply goes on to the next one.
            continue;
        }
        ++packets;
        session->DecodedBytes += size;
    }
    return Decoding::Full;
}

void TcpNetworkChannel::OnSocketError(Session* session, NetworkErrorCode code, const std::error_code& ec) {
    // Closing the socket or cancelling an operation ends here; whoever did that has already dealt
    // with the outcome.
    if (ec == asio::error::operation_aborted) {
        return;
    }
    // An orderly close by the peer is a close, not an error.
    if (ec == asio::error::eof && code == NetworkErrorCode::ReceiveError) {
        Push(session, Inbound::Of(Inbound::Kind::PeerClosed));
        return;
    }
    // A broken connection can fail the pending read and the pending write alike. Once this is set
    // the second handler returns early, so one error is reported.
    session->Stopped = true;
    Push(session, Inbound::Error(code, ec.message()));
}

void TcpNetworkChannel::Push(Session* session, Inbound inbound) {
    {
        std::lock_guard lock(session->InboxMutex);
        // Bypasses the packet and byte counts, so connects, errors and closes get through even
        // when the inbox is full.
        session->Inbox.push_back(std::move(inbound));
        session->bInboxFilled.store(true, std::memory_order_release);
    }
    engine::WakeSignal::Notify();
}

bool TcpNetworkChannel::QueueDecoded(Session* session) {
    int packets = 0;
    for (const Inbound& inbound : session->Decoded) {
        // Only packets and custom errors use up packet room; errors and tap frames do not.
        packets += inbound.What == Inbound::Kind::Packet || inbound.What == Inbound::Kind::CustomError ? 1 : 0;
    }
    const bool bAny = !session->Decoded.empty();
    bool bRoom = true;
    {
        std::lock_guard lock(session->InboxMutex);
        session->InboxBytes += session->DecodedBytes;
        session->InboxPackets += packets;
        if (session->Inbox.empty()) {
            // The usual case, as the main thread takes the inbox each frame: the lock is held for a swap, not a
            // copy.
            session->Inbox.swap(session->Decoded);
        } else {
            // Appended behind what is waiting, so records keep the order in which they were
            // received.
            std::move(session->Decoded.begin(), session->Decoded.end(), std::back_inserter(session->Inbox));
        }
        session->Decoded.clear();
        session->DecodedBytes = 0;
        if (!session->Inbox.empty()) {
            session->bInboxFilled.store(true, std::memory_order_release);
        }
        // Decided under the lock that Update takes to empty the inbox, so a pause cannot be
        // missed. A limit of 2048 pauses at exactly 2048 waiting packets.
        session->bReadPaused =
            session->InboxPackets >= session->InboxPacketLimit || session->InboxBytes >= session->InboxByteLimit;
        bRoom = !session->bReadPaused;
    }
    // The main thread may be asleep until its next timer; what arrived is for the next frame.
    if (bAny) {
        // Called on the io thread for a socket session and on the main thread for a transport one,
        // in both cases after the inbox lock is released.
        m_Helper->PacketsHandedOver();
        engine::WakeSignal::Notify();
    }
    return bRoom;
}

void TcpNetworkChannel::PumpTransport(Session* session) {
    for (INetworkTransport::Happening& happening : session->Transport->Read(m_Name)) {
        switch (happening.What) {
        case INetworkTransport::Happening::Kind::Connected:
            Push(session, Inbound::Of(Inbound::Kind::Connected));
            break;
        case INetworkTransport::Happening::Kind::Bytes: {
            std::string_view left = happening.Bytes;
            // One happening may hold more than the splitter has space for, so it is fed in pieces:
            // with 4096 bytes free each time, 10000 bytes go in as 4096, 4096 and 1808.
            while (!left.empty()) {
                const std::span<char> space = session->Splitter->FreeSpace();
                const std::size_t count = std::min(space.size(), left.size());
                std::memcpy(space.data(), left.data(), count);
                session->Splitter->Received(count);
                left.remove_prefix(count);
                // A full inbox keeps the rest in the splitter until the next update, as a paused socket would.
                if (!session->bReadPaused) {
                    SplitFrames(session);
                }
            }
            break;
        }
        case INetworkTransport::Happening::Kind::PeerClosed:
            Push(session, Inbound::Of(Inbound::Kind::PeerClosed));
            break;
        case INetworkTransport::Happening::Kind::Error:
            Push(session, Inbound::Error(happening.ErrorCode, happening.ErrorMessage));
            break;
        }
    }
}

void TcpNetworkChannel::EndSession() {
    if (!m_Session) {
        return;
    }
    // Taken out of the member first, so the channel already counts as having no session, while the
    // local keeps the object alive until the io thread is joined.
    std::unique_ptr<Session> session = std::move(m_Session);
    Session* raw = session.get();
    if (raw->Transport) {
        raw->Transport->Close(m_Name);
        std::lock_guard lock(m_SendMutex);
        m_SendQueue.clear();
        return;
    }
    // Stopped and the socket belong to the io thread, so they are changed there. Handlers of the
    // operations this aborts then see Stopped and return without reporting.
    asio::post(raw->Io, [raw] {
        raw->Stopped = true;
        // A pending connect timer would keep run() going, and the join below would hold the main thread, until
        // it expired.
        raw->ConnectTimer.cancel();
        std::error_code ignored;
        raw->Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        raw->Socket.close(ignored);
    });
    // With the socket closed every pending operation ends at once, so the thread leaves run() promptly.
    raw->Guard.reset();
    if (raw->Thread.joinable()) {
        raw->Thread.join();
    }
    std::lock_guard lock(m_SendMutex);
    // Packets still queued belong to the ended connection and must not go out on the next one.
    m_SendQueue.clear();
}

// Leaves the state alone: callers set the channel to Closed before they call this.
void TcpNetworkChannel::RaiseError(NetworkErrorCode code, const std::string& message) {
    auto e = std::make_shared<NetworkErrorEventArgs>();
    e->Channel = this;
    e->ErrorCode = code;
    e->ErrorMessage = message;
    FireEvent(e);
}

void TcpNetworkChannel::Dispatch(std::shared_ptr<Packet> packet) {
    auto found = m_Handlers.find(packet->GetId());
    // A packet without a handler is logged and dropped. It has already been counted as received,
    // but the packet observer does not see it.
    if (found == m_Handlers.end()) {
        engine::Log::Error("Channel '" + m_Name + "' has no handler for packet " + std::to_string(packet->GetId()) +
                           ".");
        return;
    }
    if (s_PacketObserver) {
        s_PacketObserver(*this, *packet, false);
    }
    found->second->Handle(static_cast<INetworkChannel*>(this), std::move(packet));
}

int TcpNetworkChannel::AddFrameTap(FrameTap tap) {
    // Handles start at 1 and are not reused after a removal, so 0 can stand for no tap.
    const int handle = ++s_NextFrameTapHandle;
    s_FrameTaps.emplace_back(handle, std::move(tap));
    s_bTapping = true;
    return handle;
}

void TcpNetworkChannel::RemoveFrameTap(int handle) {
    // An unknown or already removed handle matches nothing and changes nothing.
    std::erase_if(s_FrameTaps, [handle](const auto& tap) { return tap.first == handle; });
    s_bTapping = !s_FrameTaps.empty();
}

void TcpNetworkChannel::Tap(NetworkFrame::Direction way, std::chrono::steady_clock::time_point time, int messageId,
                            std::string_view bytes) const {
    NetworkFrame frame;
    frame.Channel = this;
    frame.Way = way;
    frame.Time = time;
    frame.MessageId = messageId;
    frame.Bytes = bytes;
    for (const auto& [handle, tap] : s_FrameTaps) {
        tap(frame);
    }
}

void TcpNetworkChannel::Observe(INetworkTransport::Happening::Kind what, NetworkErrorCode code,
                                const std::string& message) const {
    if (!s_HappeningObserver) {
        return;
    }
    // Uses the same record a transport delivers. Bytes are not filled in, as received data is
    // reported through the frame taps.
    INetworkTransport::Happening happening;
    happening.What = what;
    happening.ErrorCode = code;
    happening.ErrorMessage = message;
    s_HappeningObserver(*this, happening);
}

void TcpNetworkChannel::FireEvent(std::shared_ptr<GameEventArgs> e) {
    if (!m_Events) {
        engine::Log::Error("Channel '" + m_Name + "' has no event component; event " + std::to_string(e->Id()) +
                           " lost.");
        return;
    }
    m_Events->Fire(static_cast<INetworkChannel*>(this), std::move(e));
}

} // namespace rb::framework
