#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "diag/LatencyTable.h"
#include "engine/Ref.h"
#include "engine/input/KeyCode.h"

namespace rb::engine {
class GameObject;
class Image;
class Text;
} // namespace rb::engine

namespace rb::framework {
struct NetworkFrame;
}

namespace rb {

// The protocol inspector: an overlay over the game window that lists the last gateway frames both ways by
// message name and size, decodes the selected one field by field and keeps the request-to-reply latency of
// each request kind. A developer's aid: it exists only while the debug setting is on, and then it taps every
// frame from its creation on, shown or not, so opening it shows what already happened.
class ProtocolInspector {
public:
    static constexpr engine::KeyCode ToggleKey = engine::KeyCode::F12;
    static constexpr std::size_t MaxFrames = 256;
    // A longer frame is listed with its full size but kept cut, and is then not decoded.
    static constexpr std::size_t MaxKeptBytes = 64 * 1024;
    static constexpr int VisibleRows = 16;
    static constexpr int DetailLines = 13;
    static constexpr int LatencyLines = 9;
    static constexpr const char* ObjectName = "ProtocolInspector";

    struct Frame {
        // Counts from 1 in arrival order; 0 is no frame.
        int Seq = 0;
        bool bSent = false;
        // Since the inspector began.
        double Seconds = 0;
        int MessageId = 0;
        std::string Name;
        // Received and not decoded into a packet: an unknown id or a body its type refuses.
        bool bBad = false;
        std::size_t Size = 0;
        std::string Bytes;
    };

    // Null, with nothing listening and nothing to show, unless the debug setting (the debug keys') is on.
    static std::unique_ptr<ProtocolInspector> CreateIfEnabled();
    ProtocolInspector();
    ~ProtocolInspector();
    ProtocolInspector(const ProtocolInspector&) = delete;
    ProtocolInspector& operator=(const ProtocolInspector&) = delete;

    void OnFrame(const framework::NetworkFrame& frame);

    bool Shown() const { return m_bShown; }
    void SetShown(bool bShown);
    const std::deque<Frame>& Frames() const { return m_Frames; }
    const LatencyTable& Latencies() const { return m_Latencies; }
    // The frame the detail shows: the chosen one, or the newest while none is chosen. Null with no frame.
    const Frame* Selected() const;
    void Select(int seq);
    void SelectOlder();
    void SelectNewer();

    // What the overlay shows now, line by line, as the panel draws it.
    std::vector<std::string> RowLines() const;
    std::vector<std::string> DetailText() const;
    std::vector<std::string> LatencyText() const;

private:
    // Once a frame: the keys, then the panel where something changed.
    void Poll();
    void BuildPanel();
    void RefreshPanel();
    const Frame* Find(int seq) const;
    // The sequence number of the top row.
    int FirstVisible() const;

    int m_Tap = 0;
    int m_Hook = 0;
    std::chrono::steady_clock::time_point m_Start;
    std::deque<Frame> m_Frames;
    int m_NextSeq = 1;
    LatencyTable m_Latencies;
    // 0 follows the newest frame.
    int m_SelectedSeq = 0;
    // The top row while a frame is chosen, so the list holds still while it is read.
    int m_FirstSeq = 0;
    bool m_bShown = false;
    bool m_bDirty = true;

    engine::Ref<engine::GameObject> m_Panel;
    engine::Ref<engine::Text> m_Title;
    std::vector<engine::Ref<engine::Image>> m_RowBacks;
    std::vector<engine::Ref<engine::Text>> m_RowTexts;
    engine::Ref<engine::Text> m_Detail;
    engine::Ref<engine::Text> m_Latency;
};

} // namespace rb
