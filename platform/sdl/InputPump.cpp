/*
 * Drains SDL's event queue and translates the events into calls on the engine's Input and its UI
 * event system. Pump passes each queued event to Handle, then lets KeepTextInput match SDL's text
 * input to the focus those events left behind. Pointer positions are flipped to the engine's
 * upward axis before either side sees them. A closed window and a lost picture are remembered as
 * flags: the first stays set for the life of the object, the second until TakeNeedsRedraw clears
 * it.
 */
#include "sdl/InputPump.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "sdl/Display.h"

#include <cmath>

namespace rb::sdl {

using namespace rb::engine;

namespace {

// SDL numbers the buttons left 1, middle 2, right 3, while here right is 1 and middle 2, so they
// are mapped one by one. The left button gets its 0 from the default case.
int PointerButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return 0;
    }
}

// Writes out only when it answers true, so the caller must test the answer before reading the key.
bool EditingKey(SDL_Keycode key, EventSystem::Key& out) {
    switch (key) {
    case SDLK_BACKSPACE:
        out = EventSystem::Key::Backspace;
        return true;
    case SDLK_DELETE:
        out = EventSystem::Key::Delete;
        return true;
    case SDLK_LEFT:
        out = EventSystem::Key::Left;
        return true;
    case SDLK_RIGHT:
        out = EventSystem::Key::Right;
        return true;
    case SDLK_HOME:
        out = EventSystem::Key::Home;
        return true;
    case SDLK_END:
        out = EventSystem::Key::End;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        out = EventSystem::Key::Enter;
        return true;
    default:
        return false;
    }
}

KeyCode ToKeyCode(SDL_Keycode key) {
    // The arithmetic in these three ranges needs the matching KeyCode values to be consecutive, as
    // SDL's are: SDLK_c is two past SDLK_a and becomes KeyCode::A plus 2. Reordering that enum
    // would silently remap keys.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    // None tells Handle to leave Input alone for this key.
    default:
        return KeyCode::None;
    }
}

} // namespace

bool InputPump::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event);
    }
    // Runs after the whole queue, since any of the events may have moved the focus. A focus gained
    // and lost within one batch therefore never starts text input.
    KeepTextInput();
    return !m_bClosed;
}

void InputPump::PublishScreenSize() {
    // The engine's Screen and its screen-space canvases at once.
    Canvas::SetScreenSize({static_cast<float>(m_Display.Width()), static_cast<float>(m_Display.Height())});
}

void InputPump::Handle(const SDL_Event& event) {
    // Canvases count pixels from the lower left: the bottom row is 0.
    const auto flip = [this](int x, int y) {
        // On a display 960 high, SDL's y 0 becomes 959 and y 959 becomes 0.
        return glm::vec2(static_cast<float>(x), static_cast<float>(m_Display.Height() - 1 - y));
    };
    switch (event.type) {
    case SDL_QUIT:
        // Kept besides the Quit call because Pump's answer and Closed report it afterwards.
        m_bClosed = true;
        Application::Quit();
        break;
    case SDL_WINDOWEVENT:
        // The window system may have dropped what was on screen: the next frame draws even if unchanged.
        m_bNeedsRedraw = m_bNeedsRedraw || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                         event.window.event == SDL_WINDOWEVENT_SHOWN ||
                         event.window.event == SDL_WINDOWEVENT_RESTORED ||
                         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        // The refresh comes first so that PublishScreenSize reads the updated width and height.
        // When RefreshSize answers false, nothing is published.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_Display.RefreshSize()) {
            PublishScreenSize();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && EventSystem::IsPointerDown()) {
            // Once the window has lost the focus the button's release may never be reported to it,
            // which would leave the press hanging.
            EventSystem::CancelPointer();
        }
        break;
    case SDL_MOUSEMOTION:
        Input::SetMousePosition(flip(event.motion.x, event.motion.y));
        EventSystem::PointerMove(flip(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool bDown = event.type == SDL_MOUSEBUTTONDOWN;
        const glm::vec2 at = flip(event.button.x, event.button.y);
        const int button = PointerButton(event.button.button);
        // The position goes in before the button, so a press that no motion event preceded still
        // counts at its own place.
        Input::SetMousePosition(at);
        Input::SetMouseButton(button, bDown);
        if (bDown) {
            EventSystem::PointerDown(at, button);
        } else {
            EventSystem::PointerUp(at, button);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        // "Natural" scrolling reports the wheel reversed; the engine's y up is always away from the user.
        const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The precise values keep fractions of a wheel step, as touchpads send them. A flipped
        // report of -1.5 becomes 1.5.
        const glm::vec2 delta{event.wheel.preciseX * sign, event.wheel.preciseY * sign};
        Input::AddScroll(delta);
        // Scroll views under the pointer follow the wheel.
        EventSystem::Scroll(EventSystem::PointerPosition(), delta);
        break;
    }
    case SDL_TEXTINPUT:
        // Input receives the text whether or not a field has the focus; the UI gets it only with
        // one. SDL delivers it as UTF-8, and one event may hold several characters.
        Input::AddText(event.text.text);
        if (EventSystem::Focused() != nullptr) {
            EventSystem::TextInput(event.text.text);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool bDown = event.type == SDL_KEYDOWN;
        // A held key makes SDL send further key-down events marked as repeats. They are kept from
        // Input, which sees one press and one release, but not from the editing branch below, so
        // holding Backspace keeps reaching the field.
        if (const KeyCode code = ToKeyCode(event.key.keysym.sym); code != KeyCode::None && event.key.repeat == 0) {
            Input::SetKey(code, bDown);
        }
        EventSystem::Key key;
        // EditingKey stands last in the condition: the branch is entered only when it has filled
        // in key, which is otherwise uninitialised.
        if (bDown && EventSystem::Focused() != nullptr && EditingKey(event.key.keysym.sym, key)) {
            EventSystem::KeyDown(key);
        }
        break;
    }
    default:
        break;
    }
}

void InputPump::KeepTextInput() {
    // The platform's text input (an input method for Chinese) runs only while a field has the focus.
    InputField* field = EventSystem::Focused();
    // m_bTextInput remembers what SDL was last asked for, so starting and stopping happen only on
    // a change. Moving the focus straight from one field to another between pumps does neither.
    if (field != nullptr && !m_bTextInput) {
        SDL_StartTextInput();
        m_bTextInput = true;
    } else if (field == nullptr && m_bTextInput) {
        SDL_StopTextInput();
        m_bTextInput = false;
    }
    // Repeated on every pump while a field has the focus, because the field may move or resize.
    // SDL passes the rectangle on to the input method, which can place its candidate list beside
    // it.
    if (field != nullptr) {
        if (const RectTransform* rect = field->GetGameObject()->GetRectTransform()) {
            const Rect area = rect->WorldRect();
            // WorldRect's Y is the lower edge counted upward, while SDL wants the upper edge
            // counted downward. With a display 960 high, a field at Y 100 and 40 tall starts at
            // 960 - 140 = 820.
            SDL_Rect where{static_cast<int>(area.X), m_Display.Height() - static_cast<int>(area.Y + area.Height),
                           static_cast<int>(area.Width), static_cast<int>(area.Height)};
            SDL_SetTextInputRect(&where);
        }
    }
}

} // namespace rb::sdl
