/*
 * Records gateway frames as they pass and draws them, with a decoded view and latency figures, on
 * an overlay. The constructor installs a frame tap and a per-frame hook. OnFrame stores a
 * size-limited copy of the frame, feeds the latency table and marks the panel dirty; Poll reads
 * the keys, builds the panel when it is missing and redraws it when dirty. Rows, selection and
 * scroll position all go by sequence number, and these numbers run without gaps through the kept
 * frames, which is what lets one be turned into a deque index.
 */
#include "diag/ProtocolInspector.h"

#include <fmt/format.h>

#include <algorithm>

#include "cmd.pb.h"
#include "diag/FrameDecoder.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/network/NetworkFrame.h"
#include "framework/network/TcpNetworkChannel.h"
#include "login/PlayerData.h"
#include "net/MsgDef.h"
#include "shell/DeploymentSettings.h"
#include "ui/UIGame.h"

namespace rb {

namespace {

using engine::Color;

// Over every form and message box: the groups sort by depth times ten thousand.
constexpr int kSortingOrder = 1'000'000;
constexpr int kFontSize = 13;
constexpr float kMargin = 6.0f;
constexpr float kTitleHeight = 22.0f;
// BuildPanel multiplies these heights by the row and line counts from the header and stacks the
// results, so a change here moves every block below it.
constexpr float kRowHeight = 19.0f;
constexpr float kDetailLineHeight = 16.0f;
constexpr float kLatencyLineHeight = 16.0f;
constexpr Color kPanelColour{0.04f, 0.05f, 0.08f, 0.96f};
constexpr Color kRowColour{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Color kSelectedColour{0.22f, 0.32f, 0.58f, 0.95f};
constexpr Color kSentInk{0.6f, 0.82f, 1.0f, 1.0f};
constexpr Color kReceivedInk{0.62f, 1.0f, 0.62f, 1.0f};
constexpr Color kBadInk{1.0f, 0.45f, 0.4f, 1.0f};
constexpr Color kInk{0.92f, 0.92f, 0.92f, 1.0f};

// A child stretched across the parent's width, its top `top` units below the parent's top.
engine::GameObject* MakeStrip(const std::string& name, engine::GameObject& parent, float top, float height) {
    engine::GameObject* object = engine::GameObject::CreateUI(name, parent.GetTransform());
    engine::RectTransform* rect = object->GetRectTransform();
    rect->SetAnchorMin({0.0f, 1.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetPivot({0.5f, 1.0f});
    // The anchors already span the parent's width, so this width is a difference from it: -12
    // leaves 6 units free on each side, the pivot being centred.
    rect->SetSizeDelta({-2.0f * kMargin, height});
    rect->SetAnchoredPosition({0.0f, -top});
    return object;
}

engine::Text* AddText(engine::GameObject& object, const Color& ink) {
    auto* text = object.AddComponent<engine::Text>();
    text->SetFontSize(kFontSize);
    text->SetColor(ink);
    text->SetAlignment(engine::TextAlignment::UpperLeft);
    return text;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::string NameOf(int id) {
    const google::protobuf::Descriptor* type = MsgDef::Instance().GetMsgType(id);
    return type != nullptr ? MsgDef::MessageName(*type) : "message " + std::to_string(id);
}

// Some replies go to every player who sees the pawn (a throw's result): another pawn's answers no request of ours.
bool IsAboutAnotherPawn(std::string_view frame) {
    const PlayerData* player = PlayerData::Instance();
    const std::optional<std::uint64_t> entity = FrameDecoder::EntityId(frame);
    // Without player data, or when the frame names no entity, nothing shows that it concerns
    // someone else, so it still counts as a possible answer.
    return player != nullptr && entity && *entity != player->EntityId;
}

} // namespace

std::unique_ptr<ProtocolInspector> ProtocolInspector::CreateIfEnabled() {
    if (!DeploymentSettings::IsOn(UIGame::DebugKeysSetting)) {
        return nullptr;
    }
    return std::make_unique<ProtocolInspector>();
}

ProtocolInspector::ProtocolInspector() : m_Start(std::chrono::steady_clock::now()) {
    // Both callbacks capture `this`, so the object has to stay at its address, and the two ids
    // have to be kept, until the destructor has removed them.
    m_Tap = framework::TcpNetworkChannel::AddFrameTap([this](const framework::NetworkFrame& frame) { OnFrame(frame); });
    m_Hook = engine::Engine::AddHook(engine::FramePhase::AfterLate, [this] { Poll(); });
}

ProtocolInspector::~ProtocolInspector() {
    framework::TcpNetworkChannel::RemoveFrameTap(m_Tap);
    engine::Engine::RemoveHook(m_Hook);
    // The panel may have gone with its scene already; the reference is then null and there is
    // nothing left to destroy.
    if (engine::GameObject* panel = m_Panel.Get()) {
        engine::Object::Destroy(panel);
    }
}

void ProtocolInspector::OnFrame(const framework::NetworkFrame& frame) {
    Frame kept;
    kept.Seq = m_NextSeq++;
    kept.bSent = frame.Way == framework::NetworkFrame::Direction::Sent;
    kept.Seconds = std::chrono::duration<double>(frame.Time - m_Start).count();
    // The id and name come from the raw bytes, because frame.MessageId holds NoMessageId for a
    // received frame the channel could not decode, and such a frame is listed too.
    kept.MessageId = FrameDecoder::MessageId(frame.Bytes);
    kept.Name = FrameDecoder::MessageName(frame.Bytes);
    // The channel names no id for a frame it could not decode into a packet.
    kept.bBad = !kept.bSent && frame.MessageId == framework::NetworkFrame::NoMessageId;
    kept.Size = frame.Bytes.size();
    // Size keeps the full length, so a copy shorter than Size later tells DetailText that it was
    // cut: a frame of 100,000 bytes keeps 65,536.
    kept.Bytes.assign(frame.Bytes.substr(0, MaxKeptBytes));
    if (kept.bSent) {
        // Every connection begins with the verify request; nothing sent on the one before is answered now.
        if (kept.MessageId == ptm::Cmd_ClientVertifyReq) {
            m_Latencies.Reconnected();
        }
        // This has to follow Reconnected, or the verify request would be written off together with
        // what the old connection left waiting.
        m_Latencies.Sent(kept.MessageId, frame.Time);
    } else if (!kept.bBad && kept.MessageId == ptm::Cmd_ServerError) {
        m_Latencies.Refused();
    } else if (!kept.bBad && m_Latencies.Awaits(kept.MessageId) && !IsAboutAnotherPawn(frame.Bytes)) {
        // Awaits is asked first, so a frame is searched for an entity id only when some request
        // waits for its kind.
        m_Latencies.Received(kept.MessageId, frame.Time);
    }
    m_Frames.push_back(std::move(kept));
    if (m_Frames.size() > MaxFrames) {
        m_Frames.pop_front();
        // With no gaps in the numbers, a selection below the new front is the frame just dropped.
        // The 257th frame pushes out #1; if #1 was selected, the selection returns to 0 and
        // follows the newest.
        if (m_SelectedSeq != 0 && m_SelectedSeq < m_Frames.front().Seq) {
            m_SelectedSeq = 0;
        }
    }
    // Only a flag is set here, so many frames arriving between two polls cost a single redraw.
    m_bDirty = true;
}

// Hiding takes effect at once, because Poll returns early while hidden and would not do it.
// Showing only sets the flags; the next Poll builds the panel if needed and switches it on.
void ProtocolInspector::SetShown(bool bShown) {
    m_bShown = bShown;
    m_bDirty = true;
    if (!bShown) {
        if (engine::GameObject* panel = m_Panel.Get()) {
            panel->SetActive(false);
        }
    }
}

// Turns a sequence number into an index by its distance from the oldest kept frame: with #45 in
// front, #50 is at index 5. Numbers start at 1, so 0 is never found. The pointer holds only as
// long as the frame stays in the deque.
const ProtocolInspector::Frame* ProtocolInspector::Find(int seq) const {
    if (m_Frames.empty() || seq < m_Frames.front().Seq || seq > m_Frames.back().Seq) {
        return nullptr;
    }
    return &m_Frames[static_cast<std::size_t>(seq - m_Frames.front().Seq)];
}

const ProtocolInspector::Frame* ProtocolInspector::Selected() const {
    if (m_Frames.empty()) {
        return nullptr;
    }
    // While nothing is chosen m_SelectedSeq is 0, which Find does not know, so the newest frame is
    // returned.
    const Frame* chosen = Find(m_SelectedSeq);
    return chosen != nullptr ? chosen : &m_Frames.back();
}

int ProtocolInspector::FirstVisible() const {
    if (m_Frames.empty()) {
        return 0;
    }
    const int oldest = m_Frames.front().Seq;
    // The top row that puts the newest frame last: with #1 to #40 kept it is 40 - 16 + 1 = 25.
    // With only ten frames the sum is negative, and the oldest frame is used instead.
    const int lastStart = std::max(oldest, m_Frames.back().Seq - VisibleRows + 1);
    // The stored top row is clamped because its frame may have been dropped since it was set.
    return m_SelectedSeq == 0 ? lastStart : std::clamp(m_FirstSeq, oldest, lastStart);
}

void ProtocolInspector::Select(int seq) {
    if (Find(seq) == nullptr) {
        return;
    }
    // Read before m_SelectedSeq changes: while the list follows the newest frame, this gives the
    // rows on screen, whereas m_FirstSeq may be stale.
    const int first = FirstVisible();
    m_SelectedSeq = seq;
    // Scrolls no further than needed. With rows #25 to #40 on screen, choosing #24 puts 24 on top,
    // choosing #41 puts 26 on top, and a choice in between leaves the list still.
    m_FirstSeq = seq < first ? seq : seq >= first + VisibleRows ? seq - VisibleRows + 1 : first;
    m_bDirty = true;
}

void ProtocolInspector::SelectOlder() {
    if (const Frame* current = Selected(); current != nullptr) {
        // While following, the current frame is the newest, so the first press goes to the one
        // before it; the max stops the walk at the oldest kept frame.
        Select(std::max(current->Seq - 1, m_Frames.front().Seq));
    }
}

void ProtocolInspector::SelectNewer() {
    if (m_SelectedSeq == 0) {
        return;
    }
    // A nonzero selection implies a kept frame, since Select accepts only numbers it finds and
    // OnFrame clears a dropped one, so back() has an element to return.
    if (m_SelectedSeq >= m_Frames.back().Seq) {
        // Past the newest: follow what arrives.
        m_SelectedSeq = 0;
        m_bDirty = true;
        return;
    }
    Select(m_SelectedSeq + 1);
}

std::vector<std::string> ProtocolInspector::RowLines() const {
    std::vector<std::string> lines;
    const int first = FirstVisible();
    for (int seq = first; seq < first + VisibleRows; ++seq) {
        const Frame* frame = Find(seq);
        if (frame == nullptr) {
            // Numbers have no gaps, so the first one missing is past the newest frame; the result
            // may hold fewer than VisibleRows lines, or none.
            break;
        }
        lines.push_back(fmt::format("{:9.3f}  {}  {} ({})  {} B{}", frame->Seconds, frame->bSent ? "out" : "in ",
                                    frame->Name, frame->MessageId, frame->Size, frame->bBad ? "  not decoded" : ""));
    }
    return lines;
}

std::vector<std::string> ProtocolInspector::DetailText() const {
    const Frame* frame = Selected();
    if (frame == nullptr) {
        return {"no frame yet"};
    }
    std::vector<std::string> lines{fmt::format("#{} {} {} ({}), {} bytes, at {:.3f} s", frame->Seq,
                                               frame->bSent ? "sent" : "received", frame->Name, frame->MessageId,
                                               frame->Size, frame->Seconds)};
    std::vector<std::string> fields;
    // A cut copy no longer holds the whole message, so its bytes are shown as hex in place of
    // decoded fields.
    if (frame->Bytes.size() < frame->Size) {
        fields = {fmt::format("only the first {} bytes are kept; not decoded", frame->Bytes.size()),
                  FrameDecoder::Hex(frame->Bytes)};
    } else {
        fields = FrameDecoder::Decode(frame->Bytes).Lines;
    }
    // The heading takes one of the 13 entries, leaving 12. With 20 fields, 11 are kept and the
    // twelfth entry reads "… 9 more lines".
    const std::size_t room = DetailLines - 1;
    if (fields.size() > room) {
        const std::size_t hidden = fields.size() - (room - 1);
        fields.resize(room - 1);
        fields.push_back(fmt::format("… {} more lines", hidden));
    }
    lines.insert(lines.end(), fields.begin(), fields.end());
    return lines;
}

std::vector<std::string> ProtocolInspector::LatencyText() const {
    std::vector<std::string> lines{"request > reply: replies, last / mean / max ms"};
    for (const auto& [requestId, stats] : m_Latencies.ByRequest()) {
        // The heading counts as a line, so this stops after eight kinds: with 12 kinds the last
        // line reads "… 4 more kinds". That makes LatencyLines + 1 lines at most, the number
        // BuildPanel reserves height for.
        if (lines.size() == static_cast<std::size_t>(LatencyLines)) {
            lines.push_back(fmt::format("… {} more kinds", m_Latencies.ByRequest().size() - (LatencyLines - 1)));
            break;
        }
        std::string line = fmt::format("{} > {}: {}", NameOf(requestId), NameOf(stats.ReplyId), stats.Samples);
        // Before the first reply the times are all zero and would read as measurements, so they
        // are left out.
        if (stats.Samples > 0) {
            line += fmt::format(", {:.1f} / {:.1f} / {:.1f}", stats.LastMs, stats.MeanMs(), stats.MaxMs);
        }
        if (stats.Waiting > 0) {
            line += fmt::format(", {} waiting", stats.Waiting);
        }
        if (stats.Refused > 0) {
            line += fmt::format(", {} refused", stats.Refused);
        }
        if (stats.Unanswered > 0) {
            line += fmt::format(", {} unanswered", stats.Unanswered);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void ProtocolInspector::Poll() {
    using engine::Input;
    if (Input::GetKeyDown(ToggleKey)) {
        SetShown(!m_bShown);
    }
    if (!m_bShown) {
        return;
    }
    if (Input::GetKeyDown(engine::KeyCode::UpArrow)) {
        SelectOlder();
    } else if (Input::GetKeyDown(engine::KeyCode::DownArrow)) {
        SelectNewer();
    }
    // A restart unloads every scene, the panel with them.
    if (!m_Panel) {
        BuildPanel();
    }
    // BuildPanel sets the flag, so a new panel is filled in the same pass. Frames that arrived
    // while hidden have set it as well.
    if (m_bDirty) {
        RefreshPanel();
    }
}

void ProtocolInspector::BuildPanel() {
    engine::GameObject* root = engine::GameObject::CreateUI(ObjectName);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    root->AddComponent<engine::GraphicRaycaster>();
    m_Panel = root;

    // The blocks are stacked from the top: rows at 22, detail at 22 + 16 * 19 + 6 = 332, latency
    // at 332 + 13 * 16 + 6 = 546, and a total height of 712.
    const float rowsTop = kTitleHeight;
    const float detailTop = rowsTop + VisibleRows * kRowHeight + kMargin;
    const float latencyTop = detailTop + DetailLines * kDetailLineHeight + kMargin;
    const float height = latencyTop + (LatencyLines + 1) * kLatencyLineHeight + kMargin;

    // The background takes the pointer, so a click on the overlay never reaches the game below it.
    engine::GameObject* back = engine::GameObject::CreateUI("Back", root->GetTransform());
    engine::RectTransform* rect = back->GetRectTransform();
    rect->SetAnchorMin({0.0f, 1.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetPivot({0.5f, 1.0f});
    rect->SetSizeDelta({0.0f, height});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    back->AddComponent<engine::Image>()->SetColor(kPanelColour);

    m_Title = AddText(*MakeStrip("Title", *back, 3.0f, kTitleHeight), kInk);
    // After a rebuild these lists still hold the destroyed panel's widgets, and RefreshPanel would
    // count those as the first rows.
    m_RowBacks.clear();
    m_RowTexts.clear();
    for (int row = 0; row < VisibleRows; ++row) {
        engine::GameObject* line =
            MakeStrip("Row" + std::to_string(row), *back, rowsTop + static_cast<float>(row) * kRowHeight, kRowHeight);
        auto* image = line->AddComponent<engine::Image>();
        image->SetColor(kRowColour);
        // The listener captures the row, not a frame, and works out the number at the click: with
        // #25 on top, row 3 selects #28. On an empty row Select finds no frame and does nothing.
        line->AddComponent<engine::Button>()->OnClick().AddListener([this, row] { Select(FirstVisible() + row); });
        engine::GameObject* label = engine::GameObject::CreateUI("Text", line->GetTransform());
        engine::RectTransform* labelRect = label->GetRectTransform();
        labelRect->SetAnchorMin({0.0f, 0.0f});
        labelRect->SetAnchorMax({1.0f, 1.0f});
        labelRect->SetSizeDelta({-4.0f, 0.0f});
        labelRect->SetAnchoredPosition({0.0f, 0.0f});
        engine::Text* text = AddText(*label, kInk);
        text->SetAlignment(engine::TextAlignment::MiddleLeft);
        m_RowBacks.emplace_back(image);
        m_RowTexts.emplace_back(text);
    }
    m_Detail = AddText(*MakeStrip("Detail", *back, detailTop, DetailLines * kDetailLineHeight), kInk);
    m_Latency = AddText(*MakeStrip("Latency", *back, latencyTop, (LatencyLines + 1) * kLatencyLineHeight), kInk);
    m_bDirty = true;
}

void ProtocolInspector::RefreshPanel() {
    m_bDirty = false;
    // SetShown(false) leaves the panel built but inactive, so it is switched on again here. The
    // call needs an existing panel, which Poll ensures beforehand.
    m_Panel->SetActive(true);
    m_Title->SetText(
        fmt::format("protocol inspector: {} frames (F12 hides, arrows or a click select)", m_Frames.size()));
    const std::vector<std::string> rows = RowLines();
    const Frame* selected = Selected();
    const int first = FirstVisible();
    for (std::size_t row = 0; row < m_RowTexts.size(); ++row) {
        // RowLines starts from the same FirstVisible, so text and frame agree row by row; rows
        // beyond the list are blanked, or they would keep old text.
        const Frame* frame = row < rows.size() ? Find(first + static_cast<int>(row)) : nullptr;
        m_RowTexts[row]->SetText(frame != nullptr ? rows[row] : "");
        m_RowTexts[row]->SetColor(frame == nullptr ? kInk
                                  : frame->bBad    ? kBadInk
                                  : frame->bSent   ? kSentInk
                                                   : kReceivedInk);
        // Both pointers lead into m_Frames, so comparing addresses is enough. While following, the
        // newest row is the one highlighted.
        m_RowBacks[row]->SetColor(frame != nullptr && frame == selected ? kSelectedColour : kRowColour);
    }
    m_Detail->SetText(Joined(DetailText()));
    m_Latency->SetText(Joined(LatencyText()));
}

} // namespace rb
