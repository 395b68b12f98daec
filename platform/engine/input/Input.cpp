/*
 * Keeps keyboard and pointer state in one static object and answers queries about a single frame
 * by comparing stored frame numbers with the World's FrameCount. Feeding calls first ask the
 * optional hook, then change held state or pointer position at once and stamp edges, scroll and
 * text with the frame they belong to. Old stamps simply stop matching, so nothing has to be reset
 * when a frame ends.
 */
#include "engine/input/Input.h"

#include "engine/FxPhase.h"
#include "engine/World.h"

#include <algorithm>
#include <array>

namespace rb::engine {

namespace {

// A key's held state and the frames its last press and release belong to. Input fed between frames N and
// N+1, or by an input hook of frame N+1, belongs to frame N+1; fed later in frame N, to N+1 as well. So
// edges need no step of their own in the frame loop.
struct Button {
    bool bHeld = false;
    // -1 means never: it matches no frame number from 0 up, so a fresh button reports no edge.
    int DownFrame = -1;
    int UpFrame = -1;
};

struct InputState {
    std::array<Button, static_cast<std::size_t>(KeyCode::Count)> Keys{};
    std::array<Button, Input::MouseButtons> Mouse{};
    glm::vec2 Pointer{0.0f};
    glm::vec2 Scroll{0.0f};
    int ScrollFrame = -1;
    std::string Text;
    int TextFrame = -1;
};

InputState& GetInput() {
    static InputState state;
    return state;
}

// Kept apart from InputState so that Clear, which replaces that whole state, leaves an installed
// hook in place.
std::function<bool(const Input::Feed&)>& FeedHook() {
    static std::function<bool(const Input::Feed&)> hook;
    return hook;
}

bool Admitted(Input::Feed::Kind what, int code, bool bDown, glm::vec2 vector = glm::vec2(0.0f),
              const std::string& text = {}) {
    // Without a hook the Feed is not built, which also saves copying the text.
    if (!FeedHook()) {
        return true;
    }
    Input::Feed feed;
    feed.What = what;
    feed.Code = code;
    feed.bDown = bDown;
    feed.Vector = vector;
    feed.Text = text;
    return FeedHook()(feed);
}

int CurrentFrame() {
    return World::Get().FrameCount;
}

int NextFrame() {
    const World& world = World::Get();
    // Between frames with FrameCount at 41, input is stamped 42. In the input phase of frame 42
    // the count already reads 42 and is used as it is; adding one there would show the edge a
    // frame late.
    return world.bInInputPhase ? world.FrameCount : world.FrameCount + 1;
}

Button* KeyButton(KeyCode key) {
    const auto index = static_cast<std::size_t>(key);
    // Apply casts a plain int to KeyCode, so codes beyond the array can arrive here. They give
    // null, which the queries answer with false and FeedButton ignores.
    if (key == KeyCode::None || index >= GetInput().Keys.size()) {
        return nullptr;
    }
    return &GetInput().Keys[index];
}

Button* MouseButton(int button) {
    if (button < 0 || button >= Input::MouseButtons) {
        return nullptr;
    }
    return &GetInput().Mouse[static_cast<std::size_t>(button)];
}

void FeedButton(Button* button, bool down) {
    // Feeding the state a button already has does nothing, so a front-end's key repeat raises no
    // second GetKeyDown and a release without a press leaves no GetKeyUp.
    if (button == nullptr || button->bHeld == down) {
        return;
    }
    FxPhase::Ensure();
    // Held state changes now while the edge waits for its frame: a key fed late in frame 5 reads
    // as held in frame 5 but as newly down in frame 6.
    button->bHeld = down;
    (down ? button->DownFrame : button->UpFrame) = NextFrame();
}

} // namespace

bool Input::GetKey(KeyCode key) {
    const Button* button = KeyButton(key);
    return button != nullptr && button->bHeld;
}

bool Input::GetKeyDown(KeyCode key) {
    const Button* button = KeyButton(key);
    return button != nullptr && button->DownFrame == CurrentFrame();
}

bool Input::GetKeyUp(KeyCode key) {
    const Button* button = KeyButton(key);
    return button != nullptr && button->UpFrame == CurrentFrame();
}

// Mouse buttons count as keys here, and in AnyKeyDown too.
bool Input::AnyKey() {
    const auto& keys = GetInput().Keys;
    const auto& mouse = GetInput().Mouse;
    return std::any_of(keys.begin(), keys.end(), [](const Button& b) { return b.bHeld; }) ||
           std::any_of(mouse.begin(), mouse.end(), [](const Button& b) { return b.bHeld; });
}

bool Input::AnyKeyDown() {
    const int frame = CurrentFrame();
    const auto& keys = GetInput().Keys;
    const auto& mouse = GetInput().Mouse;
    auto down = [frame](const Button& b) { return b.DownFrame == frame; };
    return std::any_of(keys.begin(), keys.end(), down) || std::any_of(mouse.begin(), mouse.end(), down);
}

bool Input::GetMouseButton(int button) {
    const Button* state = MouseButton(button);
    return state != nullptr && state->bHeld;
}

bool Input::GetMouseButtonDown(int button) {
    const Button* state = MouseButton(button);
    return state != nullptr && state->DownFrame == CurrentFrame();
}

bool Input::GetMouseButtonUp(int button) {
    const Button* state = MouseButton(button);
    return state != nullptr && state->UpFrame == CurrentFrame();
}

glm::vec3 Input::MousePosition() {
    return {GetInput().Pointer, 0.0f};
}

glm::vec2 Input::MouseScrollDelta() {
    const auto& input = GetInput();
    // The old amount stays stored after its frame; the stamp alone decides whether it still
    // counts.
    return input.ScrollFrame == CurrentFrame() ? input.Scroll : glm::vec2(0.0f);
}

std::string Input::InputString() {
    const auto& input = GetInput();
    return input.TextFrame == CurrentFrame() ? input.Text : std::string();
}

void Input::SetFeedHook(std::function<bool(const Feed&)> hook) {
    FeedHook() = std::move(hook);
}

// Goes through the public feeding calls, so the hook sees the input again and may refuse it.
// Calling this from inside the hook therefore enters the hook a second time.
void Input::Apply(const Feed& feed) {
    switch (feed.What) {
    case Feed::Kind::Key:
        SetKey(static_cast<KeyCode>(feed.Code), feed.bDown);
        break;
    case Feed::Kind::MouseButton:
        SetMouseButton(feed.Code, feed.bDown);
        break;
    case Feed::Kind::MousePosition:
        SetMousePosition(feed.Vector);
        break;
    case Feed::Kind::Scroll:
        AddScroll(feed.Vector);
        break;
    case Feed::Kind::Text:
        AddText(feed.Text);
        break;
    }
}

void Input::SetKey(KeyCode key, bool down) {
    if (Admitted(Feed::Kind::Key, static_cast<int>(key), down)) {
        FeedButton(KeyButton(key), down);
    }
}

void Input::SetMouseButton(int button, bool down) {
    if (Admitted(Feed::Kind::MouseButton, button, down)) {
        FeedButton(MouseButton(button), down);
    }
}

void Input::SetMousePosition(const glm::vec2& position) {
    if (!Admitted(Feed::Kind::MousePosition, 0, false, position)) {
        return;
    }
    FxPhase::Ensure();
    GetInput().Pointer = position;
}

void Input::AddScroll(const glm::vec2& delta) {
    if (!Admitted(Feed::Kind::Scroll, 0, false, delta)) {
        return;
    }
    FxPhase::Ensure();
    auto& input = GetInput();
    // The first scroll for a frame starts from zero and later ones add to it: 1 and then 2 fed for
    // the same frame read as 3.
    if (input.ScrollFrame != NextFrame()) {
        input.ScrollFrame = NextFrame();
        input.Scroll = glm::vec2(0.0f);
    }
    input.Scroll += delta;
}

void Input::AddText(const std::string& text) {
    if (!Admitted(Feed::Kind::Text, 0, false, glm::vec2(0.0f), text)) {
        return;
    }
    FxPhase::Ensure();
    auto& input = GetInput();
    // Text gathers in the same way, so "h" and then "i" fed for one frame read as "hi" in feeding
    // order.
    if (input.TextFrame != NextFrame()) {
        input.TextFrame = NextFrame();
        input.Text.clear();
    }
    input.Text += text;
}

void Input::Click(const glm::vec2& position, int button) {
    // Each of these calls passes the hook on its own. Fed between frames 9 and 10, both edges are
    // stamped 10 and the button ends up not held. If it was already held, the press is ignored as
    // a repeat and only the release registers.
    SetMousePosition(position);
    SetMouseButton(button, true);
    SetMouseButton(button, false);
}

void Input::Clear() {
    // A key still physically down reads as up from here until it is fed as down again, and its
    // release, if fed first, is ignored.
    GetInput() = InputState{};
}

} // namespace rb::engine
