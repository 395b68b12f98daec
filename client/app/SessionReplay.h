#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SessionRecord.h"
#include "engine/HttpRequest.h"
#include "framework/network/INetworkTransport.h"

namespace rb::engine {
class Clock;
}

namespace rb {

// `ringboard --replay FILE`: the client runs against a recording instead of the network. Its clock gives each
// recorded frame's time in turn; in each frame the channels read what they read in that frame of the recording,
// and HTTP requests end as they ended then. What the client sends is compared with what was recorded: the first
// difference stops the replay (Diverged). No socket is opened and no HTTP request leaves the process.
class SessionReplay : public framework::INetworkTransport, public engine::IHttpSubstitute {
public:
    SessionReplay();
    ~SessionReplay() override;

    // Reads and checks the whole file; false with the message of what is wrong with it.
    bool Load(const std::string& path, std::string& error);
    // The header's JSON text.
    const std::string& HeaderJson() const { return m_Records.front().Bytes; }
    // Paced: recorded time is kept to the wall clock (a person watches); unpaced it runs as fast as frames go.
    std::shared_ptr<engine::Clock> Clock(bool bPaced);

    // Set once the client sent something other than the recording holds; the message names the first
    // difference.
    const std::optional<std::string>& Divergence() const { return m_Divergence; }
    // The last recorded frame has run and everything recorded was sent.
    bool Finished() const { return m_bFinished; }
    // Called once, when the replay diverges.
    std::function<void(const std::string& message)> OnDiverged;
    // After each frame: past the last recorded frame, the replay is finished, or diverged when something
    // recorded was never sent.
    void EndFrame();

    // framework::INetworkTransport
    void Connect(const std::string& channel, const std::string& ipAddress, int port) override;
    void Write(const std::string& channel, int messageId, std::string_view bytes) override;
    std::vector<Happening> Read(const std::string& channel) override;
    void Close(const std::string& channel) override;
    // engine::IHttpSubstitute
    void Started(const engine::HttpRequest& request) override;
    std::optional<engine::HttpOutcome> Answer(const engine::HttpRequest& request) override;

    // "IntoNodeReq (10012)", or the bare id when no message has it.
    static std::string MessageLabel(int messageId);

private:
    class ReplayClock;

    // Called by the clock as a frame begins: the next recorded frame's time, and what it read.
    double BeginFrame();
    void Diverge(const std::string& message);
    // Whether input fed now may reach the client.
    bool Admits() const;
    // "gateway frame #7 (sent)": frames are counted from 0 in file order, both ways.
    std::string FrameName(std::size_t record) const;

    std::vector<SessionRecord> m_Records;
    // The next record not yet played.
    std::size_t m_Next = 1;
    double m_Now = 0.0;
    bool m_bLastFrame = false;
    bool m_bFinished = false;
    std::optional<std::string> m_Divergence;
    // Once stopped (finished or diverged), time goes on as the wall clock's from there, so a box can be read.
    std::optional<std::chrono::steady_clock::time_point> m_StoppedAt;
    double m_StoppedTime = 0.0;

    // Sent and HttpRequest records in file order: what the client must send, in that order.
    std::vector<std::size_t> m_Sends;
    std::size_t m_NextSend = 0;
    std::vector<std::size_t> m_Requests;
    std::size_t m_NextRequest = 0;
    // Each record's place among the gateway frames (both ways), for the messages.
    std::map<std::size_t, std::size_t> m_FrameNumbers;

    // Played and not yet read, by channel.
    std::map<std::string, std::vector<Happening>> m_Unread;
    // Played answers by the recorded request's serial; the replaying request's serial to the recorded one.
    std::map<std::uint64_t, engine::HttpOutcome> m_Answers;
    std::map<std::uint64_t, std::uint64_t> m_RecordedSerial;
};

} // namespace rb
