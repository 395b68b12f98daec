#pragma once

#include "engine/input/KeyCode.h"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace rb::engine {

// Keyboard and pointer state. The front-end (or a test) feeds it between frames or from a FramePhase::Input
// hook; what it feeds shows in the frame that follows (or the frame of that hook): held state at once,
// "went down/up this frame" during exactly that frame (a press and release fed together show as both). Pointer
// positions are screen pixels from the bottom left, y up. Cleared by Engine::Reset.
class Input {
public:
    // One feeding call, as a feed hook sees it.
    struct Feed {
        enum class Kind { Key, MouseButton, MousePosition, Scroll, Text } What = Kind::Key;
        // The KeyCode or the mouse button.
        int Code = 0;
        bool bDown = false;
        // The position or the scroll.
        glm::vec2 Vector{0.0f};
        std::string Text;
    };
    // Sees each feeding call before it takes effect, and drops it by answering false: a session recorder keeps
    // what the front-end fed, a replay keeps out all input but the recorded. Null lets everything through.
    static void SetFeedHook(std::function<bool(const Feed&)> hook);
    // Feeds as the call of that kind would.
    static void Apply(const Feed& feed);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    // Button 0 is the primary (left) button or a touch, 1 the right, 2 the middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // z is 0.
    static glm::vec3 MousePosition();
    // Wheel movement fed for this frame (y up = away from the user).
    static glm::vec2 MouseScrollDelta();
    // Text typed for this frame (UTF-8).
    static std::string InputString();

    // Feeding, by the front-end or tests.
    static void SetKey(KeyCode key, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(const glm::vec2& position);
    static void AddScroll(const glm::vec2& delta);
    static void AddText(const std::string& text);
    // A press and release with the pointer at `position`, for the next frame (tests, scripted input).
    static void Click(const glm::vec2& position, int button = 0);

    static void Clear();

    static constexpr int MouseButtons = 3;
};

} // namespace rb::engine
