#include "app/SessionRecorder.h"

#include "app/SessionRedaction.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/HttpRequest.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "framework/network/NetworkFrame.h"
#include "framework/network/TcpNetworkChannel.h"

namespace rb {

using Kind = SessionRecord::Kind;

namespace {

SessionRecord InputRecord(int device, int kind) {
    SessionRecord record;
    record.What = Kind::Input;
    record.InputDevice = static_cast<std::uint8_t>(device);
    record.InputKind = static_cast<std::uint8_t>(kind);
    return record;
}

} // namespace

// The real clock, with each frame's time one exact value that the recording keeps and a replay's clock gives
// back: the frame loop reads the time once as a frame begins, and that reading answers the value recorded.
// Until the first frame time stands at 0, the origin the loop takes at its reset; between frames the clock runs
// live, so the loop still sees how long the last frame took.
class SessionRecorder::FrameClock final : public engine::Clock {
public:
    explicit FrameClock(SessionRecorder& recorder) : m_Recorder(recorder) {}

    double Now() const override {
        if (m_bFrameRead) {
            return m_bStarted ? Since(std::chrono::steady_clock::now()) : 0.0;
        }
        m_bFrameRead = true;
        return m_FrameTime;
    }
    void BeginFrame(double) override {
        m_bStarted = true;
        m_FrameTime = Since(std::chrono::steady_clock::now());
        m_bFrameRead = false;
        m_Recorder.OnFrame(m_FrameTime);
    }
    double Since(std::chrono::steady_clock::time_point time) const {
        return std::chrono::duration<double>(time - m_Origin).count();
    }
    double FrameTime() const { return m_FrameTime; }

private:
    SessionRecorder& m_Recorder;
    std::chrono::steady_clock::time_point m_Origin = std::chrono::steady_clock::now();
    bool m_bStarted = false;
    double m_FrameTime = 0.0;
    mutable bool m_bFrameRead = true;
};

SessionRecorder::SessionRecorder(std::string path)
    : m_Path(std::move(path)), m_Clock(std::make_shared<FrameClock>(*this)) {}

SessionRecorder::~SessionRecorder() {
    Stop(1);
}

std::shared_ptr<engine::Clock> SessionRecorder::Clock() const {
    return m_Clock;
}

double SessionRecorder::Now() const {
    return m_Clock->FrameTime();
}

double SessionRecorder::Since(std::chrono::steady_clock::time_point time) const {
    return m_Clock->Since(time);
}

bool SessionRecorder::Start(const std::string& headerJson, std::string& error) {
    if (!m_Writer.Open(m_Path, error)) {
        return false;
    }
    m_bRecording = true;
    SessionRecord header;
    header.What = Kind::Header;
    header.Bytes = headerJson;
    m_Writer.Write(header);

    m_FrameTap = framework::TcpNetworkChannel::AddFrameTap([this](const framework::NetworkFrame& frame) {
        SessionRecord record;
        record.What = frame.Way == framework::NetworkFrame::Direction::Sent ? Kind::Sent : Kind::Received;
        record.Time = Since(frame.Time);
        record.Channel = frame.Channel != nullptr ? frame.Channel->Name() : std::string();
        record.MessageId = frame.MessageId;
        record.Bytes = frame.Bytes;
        RedactSecrets(record);
        m_Writer.Write(record);
    });
    framework::TcpNetworkChannel::SetHappeningObserver(
        [this](const framework::INetworkChannel& channel, const framework::INetworkTransport::Happening& happening) {
            using Happening = framework::INetworkTransport::Happening;
            // A frame that does not decode fails the same way again when its recorded bytes are read back.
            if (happening.What == Happening::Kind::Error &&
                happening.ErrorCode == framework::NetworkErrorCode::DeserializeError) {
                return;
            }
            SessionRecord record;
            record.What = happening.What == Happening::Kind::Connected    ? Kind::Connected
                          : happening.What == Happening::Kind::PeerClosed ? Kind::PeerClosed
                                                                          : Kind::ChannelError;
            record.Time = Now();
            record.Channel = channel.Name();
            record.Code = static_cast<int>(happening.ErrorCode);
            record.Text = happening.ErrorMessage;
            m_Writer.Write(record);
        });
    engine::HttpObserver http;
    http.Sent = [this](const engine::HttpRequest& request) {
        SessionRecord record;
        record.What = Kind::HttpRequest;
        record.Time = Now();
        record.Serial = request.Serial();
        record.Text = request.Method();
        record.Uri = request.Uri();
        record.Bytes.assign(request.UploadData().begin(), request.UploadData().end());
        RedactSecrets(record);
        m_Writer.Write(record);
    };
    http.Finished = [this](const engine::HttpRequest& request) {
        SessionRecord record;
        record.What = Kind::HttpAnswer;
        record.Time = Now();
        record.Serial = request.Serial();
        record.bNetworkError = request.IsNetworkError();
        record.Code = static_cast<int>(request.ResponseCode());
        record.Text = request.Error();
        record.Bytes.assign(request.DownloadedBytes().begin(), request.DownloadedBytes().end());
        RedactSecrets(record);
        m_Writer.Write(record);
    };
    engine::HttpRequest::SetObserver(std::move(http));
    // The front-end feeds between frames, for the frame that follows: the feeds go on file after its frame
    // record. What the client feeds itself inside a frame is its own doing, done again by the replay.
    engine::Input::SetFeedHook([this](const engine::Input::Feed& feed) {
        if (!engine::Engine::InFrame()) {
            SessionRecord record = InputRecord(0, static_cast<int>(feed.What));
            record.Code = feed.Code;
            record.bDown = feed.bDown;
            record.X = feed.Vector.x;
            record.Y = feed.Vector.y;
            record.Text = feed.Text;
            m_PendingInput.push_back(std::move(record));
        }
        return true;
    });
    engine::EventSystem::SetFeedHook([this](const engine::EventSystem::Feed& feed) {
        if (!engine::Engine::InFrame()) {
            SessionRecord record = InputRecord(1, static_cast<int>(feed.What));
            record.Code = feed.Code;
            record.X = feed.Position.x;
            record.Y = feed.Position.y;
            record.DX = feed.Delta.x;
            record.DY = feed.Delta.y;
            record.Text = feed.Text;
            m_PendingInput.push_back(std::move(record));
        }
        return true;
    });
    return true;
}

void SessionRecorder::OnFrame(double now) {
    if (!m_bRecording) {
        return;
    }
    // The last frame is whole on file before the next begins.
    m_Writer.Flush();
    SessionRecord frame;
    frame.What = Kind::Frame;
    frame.Time = now;
    m_Writer.Write(frame);
    for (SessionRecord& input : m_PendingInput) {
        input.Time = now;
        m_Writer.Write(input);
    }
    m_PendingInput.clear();
}

void SessionRecorder::Stop(int exitStatus) {
    if (!m_bRecording) {
        return;
    }
    m_bRecording = false;
    framework::TcpNetworkChannel::RemoveFrameTap(m_FrameTap);
    m_FrameTap = 0;
    framework::TcpNetworkChannel::SetHappeningObserver(nullptr);
    engine::HttpRequest::SetObserver({});
    engine::Input::SetFeedHook(nullptr);
    engine::EventSystem::SetFeedHook(nullptr);
    SessionRecord end;
    end.What = Kind::End;
    end.Time = Now();
    end.Code = exitStatus;
    m_Writer.Write(end);
    m_Writer.Close();
}

} // namespace rb
