#include "app/SessionReplay.h"

#include <algorithm>
#include <thread>

#include "app/SessionRecordReader.h"
#include "app/SessionRedaction.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "net/MsgDef.h"

namespace rb {

using Kind = SessionRecord::Kind;

namespace {

// Where two byte strings first differ: a replay's messages name places, never the bytes of a player's session.
std::string Difference(std::string_view expected, std::string_view got) {
    if (expected.size() != got.size()) {
        return "expected " + std::to_string(expected.size()) + " bytes, got " + std::to_string(got.size());
    }
    const auto at = std::mismatch(expected.begin(), expected.end(), got.begin()).first - expected.begin();
    return "the " + std::to_string(got.size()) + " bytes differ from byte " + std::to_string(at);
}

// What the client sent as the recorder would have written it: the secrets in it replaced as in the recording.
SessionRecord Redacted(SessionRecord::Kind kind, std::string_view bytes) {
    SessionRecord record;
    record.What = kind;
    record.Bytes = bytes;
    RedactSecrets(record);
    return record;
}

} // namespace

// Gives the recorded frames' times in turn; once the replay has stopped, the wall clock's from there.
class SessionReplay::ReplayClock final : public engine::Clock {
public:
    ReplayClock(SessionReplay& replay, bool bPaced) : m_Replay(replay), m_bPaced(bPaced) {}

    double Now() const override { return m_Now; }
    void BeginFrame(double) override {
        m_Now = m_Replay.BeginFrame();
        if (!m_bPaced) {
            return;
        }
        // The recorded frame waits for its moment; once stopped, a frame a tick, as the live loop runs.
        const auto due = m_Replay.m_StoppedAt ? std::chrono::steady_clock::now() + std::chrono::milliseconds(16)
                                              : m_WallOrigin + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                   std::chrono::duration<double>(m_Now));
        std::this_thread::sleep_until(due);
    }
    // The loop never waits for work of its own: the recording says when each frame is, and pacing is done here.
    bool IsManual() const override { return true; }

private:
    SessionReplay& m_Replay;
    bool m_bPaced;
    std::chrono::steady_clock::time_point m_WallOrigin = std::chrono::steady_clock::now();
    double m_Now = 0.0;
};

SessionReplay::SessionReplay() {
    // The front-end feeds between frames; the replay feeds the recorded input as a frame begins, and the client
    // its own inside frames. Until the replay stops, the person watching cannot take part; then they may answer
    // its box.
    engine::Input::SetFeedHook([this](const engine::Input::Feed&) { return Admits(); });
    engine::EventSystem::SetFeedHook([this](const engine::EventSystem::Feed&) { return Admits(); });
}

SessionReplay::~SessionReplay() {
    engine::Input::SetFeedHook(nullptr);
    engine::EventSystem::SetFeedHook(nullptr);
}

bool SessionReplay::Admits() const {
    return engine::Engine::InFrame() || m_StoppedAt.has_value();
}

bool SessionReplay::Load(const std::string& path, std::string& error) {
    if (!SessionRecordReader::ReadFile(path, m_Records, error)) {
        return false;
    }
    std::size_t frames = 0;
    for (std::size_t i = 0; i < m_Records.size(); ++i) {
        // A recording made before secrets were redacted still replays: its secrets compare as placeholders too.
        RedactSecrets(m_Records[i]);
        const Kind what = m_Records[i].What;
        if (what == Kind::Sent || what == Kind::Received) {
            m_FrameNumbers[i] = frames++;
        }
        if (what == Kind::Sent) {
            m_Sends.push_back(i);
        } else if (what == Kind::HttpRequest) {
            m_Requests.push_back(i);
        }
    }
    if (m_Records.back().What != Kind::End) {
        engine::Log::Warning("the recording " + path +
                             " has no end: the recorded client did not quit; it replays "
                             "up to its last frame");
    }
    return true;
}

std::shared_ptr<engine::Clock> SessionReplay::Clock(bool bPaced) {
    return std::make_shared<ReplayClock>(*this, bPaced);
}

std::string SessionReplay::MessageLabel(int messageId) {
    const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(messageId);
    const std::string id = std::to_string(messageId);
    return type != nullptr ? MsgDef::MessageName(*type) + " (" + id + ")" : "message " + id;
}

std::string SessionReplay::FrameName(std::size_t record) const {
    return "gateway frame #" + std::to_string(m_FrameNumbers.at(record)) + " (sent)";
}

double SessionReplay::BeginFrame() {
    if (m_StoppedAt) {
        return m_StoppedTime + std::chrono::duration<double>(std::chrono::steady_clock::now() - *m_StoppedAt).count();
    }
    // Up to this frame's own record; anything before it was played with the frame before.
    while (m_Next < m_Records.size() && m_Records[m_Next].What != Kind::Frame) {
        ++m_Next;
    }
    if (m_Next >= m_Records.size()) {
        // A frame past the recording's last one: only after EndFrame missed it, so it simply stops here.
        m_bLastFrame = true;
        return m_Now;
    }
    m_Now = m_Records[m_Next++].Time;
    for (; m_Next < m_Records.size() && m_Records[m_Next].What != Kind::Frame; ++m_Next) {
        const SessionRecord& record = m_Records[m_Next];
        Happening happening;
        switch (record.What) {
        case Kind::Connected:
            happening.What = Happening::Kind::Connected;
            break;
        case Kind::Received:
            happening.What = Happening::Kind::Bytes;
            happening.Bytes = record.Bytes;
            break;
        case Kind::PeerClosed:
            happening.What = Happening::Kind::PeerClosed;
            break;
        case Kind::ChannelError:
            happening.What = Happening::Kind::Error;
            happening.ErrorCode = static_cast<framework::NetworkErrorCode>(record.Code);
            happening.ErrorMessage = record.Text;
            break;
        case Kind::HttpAnswer:
            m_Answers[record.Serial] = {record.bNetworkError, record.Code, record.Text,
                                        std::vector<std::uint8_t>(record.Bytes.begin(), record.Bytes.end())};
            continue;
        case Kind::Input:
            // Before the frame's input phase, as the front-end fed it between the frames.
            if (record.InputDevice == 0) {
                engine::Input::Feed feed;
                feed.What = static_cast<engine::Input::Feed::Kind>(record.InputKind);
                feed.Code = record.Code;
                feed.bDown = record.bDown;
                feed.Vector = {record.X, record.Y};
                feed.Text = record.Text;
                engine::Input::Apply(feed);
            } else {
                engine::EventSystem::Feed feed;
                feed.What = static_cast<engine::EventSystem::Feed::Kind>(record.InputKind);
                feed.Position = {record.X, record.Y};
                feed.Delta = {record.DX, record.DY};
                feed.Code = record.Code;
                feed.Text = record.Text;
                engine::EventSystem::Apply(feed);
            }
            continue;
        default:
            // Sent and HttpRequest are what the client must do itself.
            continue;
        }
        m_Unread[record.Channel].push_back(std::move(happening));
    }
    m_bLastFrame = m_Next >= m_Records.size() || m_Records[m_Next].What == Kind::End;
    return m_Now;
}

void SessionReplay::EndFrame() {
    if (!m_bLastFrame || m_StoppedAt) {
        return;
    }
    if (m_NextSend < m_Sends.size()) {
        const SessionRecord& expected = m_Records[m_Sends[m_NextSend]];
        Diverge(FrameName(m_Sends[m_NextSend]) + " was never sent: expected " + MessageLabel(expected.MessageId) +
                " on " + expected.Channel);
        return;
    }
    if (m_NextRequest < m_Requests.size()) {
        const SessionRecord& expected = m_Records[m_Requests[m_NextRequest]];
        Diverge("http request #" + std::to_string(m_NextRequest) + " was never sent: expected " + expected.Text + " " +
                expected.Uri);
        return;
    }
    m_bFinished = true;
    m_StoppedAt = std::chrono::steady_clock::now();
    m_StoppedTime = m_Now;
}

void SessionReplay::Diverge(const std::string& message) {
    if (m_StoppedAt) {
        return;
    }
    m_StoppedAt = std::chrono::steady_clock::now();
    m_StoppedTime = m_Now;
    m_Divergence = "the replay diverged from the recording: " + message;
    engine::Log::Error(*m_Divergence);
    m_Unread.clear();
    m_Answers.clear();
    if (OnDiverged) {
        OnDiverged(*m_Divergence);
    }
}

void SessionReplay::Connect(const std::string&, const std::string&, int) {
    // The recording says whether and when the connect succeeded; what was sent on it is checked frame by frame.
}

void SessionReplay::Write(const std::string& channel, int messageId, std::string_view bytes) {
    if (m_StoppedAt) {
        return;
    }
    if (m_NextSend >= m_Sends.size()) {
        Diverge("the client sent " + MessageLabel(messageId) + " on " + channel +
                " after the last frame the recording sent");
        return;
    }
    const std::size_t index = m_Sends[m_NextSend++];
    const SessionRecord& expected = m_Records[index];
    if (expected.Channel != channel || expected.MessageId != messageId) {
        Diverge(FrameName(index) + " differs: expected " + MessageLabel(expected.MessageId) + " on " +
                expected.Channel + ", got " + MessageLabel(messageId) + " on " + channel);
    } else if (const SessionRecord sent = Redacted(Kind::Sent, bytes); expected.Bytes != sent.Bytes) {
        Diverge(FrameName(index) + " " + MessageLabel(messageId) +
                " differs: " + Difference(expected.Bytes, sent.Bytes));
    }
}

std::vector<framework::INetworkTransport::Happening> SessionReplay::Read(const std::string& channel) {
    std::vector<Happening> happenings;
    const auto unread = m_Unread.find(channel);
    if (unread != m_Unread.end()) {
        happenings.swap(unread->second);
    }
    return happenings;
}

void SessionReplay::Close(const std::string& channel) {
    // Whatever the recorded peer still said is void once the client has closed its end.
    m_Unread.erase(channel);
}

void SessionReplay::Started(const engine::HttpRequest& request) {
    if (m_StoppedAt) {
        return;
    }
    const std::string got = request.Method() + " " + request.Uri();
    if (m_NextRequest >= m_Requests.size()) {
        Diverge("the client sent http request " + got + " after the last one the recording holds");
        return;
    }
    const std::size_t number = m_NextRequest++;
    const SessionRecord& expected = m_Records[m_Requests[number]];
    const std::string wanted = expected.Text + " " + expected.Uri;
    const SessionRecord sent =
        Redacted(Kind::HttpRequest, std::string_view(reinterpret_cast<const char*>(request.UploadData().data()),
                                                     request.UploadData().size()));
    if (wanted != got) {
        Diverge("http request #" + std::to_string(number) + " differs: expected " + wanted + ", got " + got);
    } else if (expected.Bytes != sent.Bytes) {
        Diverge("http request #" + std::to_string(number) + " " + got +
                " differs in its body: " + Difference(expected.Bytes, sent.Bytes));
    } else {
        m_RecordedSerial[request.Serial()] = expected.Serial;
    }
}

std::optional<engine::HttpOutcome> SessionReplay::Answer(const engine::HttpRequest& request) {
    const auto recorded = m_RecordedSerial.find(request.Serial());
    if (recorded == m_RecordedSerial.end()) {
        return std::nullopt;
    }
    const auto answer = m_Answers.find(recorded->second);
    if (answer == m_Answers.end()) {
        return std::nullopt;
    }
    engine::HttpOutcome outcome = std::move(answer->second);
    m_Answers.erase(answer);
    m_RecordedSerial.erase(recorded);
    return outcome;
}

} // namespace rb
