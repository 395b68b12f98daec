#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/SessionRecordWriter.h"

namespace rb::engine {
class Clock;
}

namespace rb {

// `ringboard --record FILE`: writes what the client's session said and heard, as the main thread saw it frame
// by frame, so that a replay serves it back in the same frames: each frame's clock time, the input the front-end
// fed for it, every gateway frame both ways, each connect outcome and end of a channel, and every HTTP exchange.
// Frames and bodies go on file with their secrets redacted (RedactSecrets): a recording is handed to developers.
class SessionRecorder {
public:
    explicit SessionRecorder(std::string path);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;
    ~SessionRecorder();

    // Opens the file and writes the header (a JSON object saying what the session starts from); false with the
    // reason when the file cannot be written. Watches the channels and HTTP from then on.
    bool Start(const std::string& headerJson, std::string& error);
    // The clock the engine must run on while recording: the real one, read once a frame.
    std::shared_ptr<engine::Clock> Clock() const;
    // The current frame's time on the recording's clock.
    double Now() const;
    // Ends the file with the client's exit status.
    void Stop(int exitStatus);

private:
    class FrameClock;

    void OnFrame(double now);
    double Since(std::chrono::steady_clock::time_point time) const;

    std::string m_Path;
    SessionRecordWriter m_Writer;
    std::shared_ptr<FrameClock> m_Clock;
    int m_FrameTap = 0;
    // Fed since the last frame began, for the next one.
    std::vector<SessionRecord> m_PendingInput;
    bool m_bRecording = false;
};

} // namespace rb
