#pragma once

#include "engine/Ref.h"
#include "engine/ui/PointerEvents.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>

namespace rb::engine {

class GameObject;
class InputField;

// Turns raw pointer and text input into UI notifications. The front-end calls these as its events arrive
// (beside feeding Input, which the UI does not read, so nothing arrives twice); tests call them directly or
// through PointerDriver. Each is handled at once.
//
// A press goes to the topmost raycast target under the pointer; each notification then bubbles from that
// element up to the nearest object with a handler for it. Moving further than the drag threshold while
// pressed starts a drag on the nearest drag handler; a release without a drag over the same click handler
// is a click. Text goes to the focused input field; a press anywhere else ends its edit.
class EventSystem {
public:
    enum class Key { Backspace, Delete, Left, Right, Home, End, Enter };

    // One call from outside, as a feed hook sees it (a call these make of each other is not one).
    struct Feed {
        enum class Kind { PointerDown, PointerMove, PointerUp, CancelPointer, Scroll, TextInput, KeyDown };
        Kind What = Kind::PointerDown;
        glm::vec2 Position{0.0f};
        glm::vec2 Delta{0.0f};
        // The button, or the Key.
        int Code = 0;
        std::string Text;
    };
    // Sees each call before it is handled, and drops it by answering false: a session recorder keeps what the
    // front-end fed, a replay keeps out all but the recorded. Null lets everything through.
    static void SetFeedHook(std::function<bool(const Feed&)> hook);
    // Handles the feed as the call of that kind would.
    static void Apply(const Feed& feed);

    static void PointerDown(const glm::vec2& position, int button = 0);
    static void PointerMove(const glm::vec2& position);
    static void PointerUp(const glm::vec2& position, int button = 0);
    // Drops the current press without a click (the window lost the pointer); a drag gets its end.
    static void CancelPointer();
    // Wheel movement with the pointer at `position`, to the nearest scroll handler under it.
    static void Scroll(const glm::vec2& position, const glm::vec2& delta);
    static bool IsPointerDown();
    // The object that would take the click of the current press (null when none is held).
    static GameObject* PressedObject();
    static glm::vec2 PointerPosition();

    static void TextInput(const std::string& utf8);
    static void KeyDown(Key key);

    static InputField* Focused();
    static void SetFocused(InputField* field);

    // Pixels the pointer must move while pressed before a drag starts.
    static float DragThreshold();
    static void SetDragThreshold(float pixels);

    // Back to no press, no focus (Engine::Reset does this).
    static void Clear();
};

} // namespace rb::engine
