#include "sdl/InputPump.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"
#include "sdl/Display.h"

#include <cmath>

namespace rb::sdl {

using namespace rb::engine;

namespace {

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

} // namespace

bool InputPump::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Handle(event);
    }
    KeepTextInput();
    return !m_bClosed;
}

void InputPump::PublishScreenSize() {
    Canvas::SetScreenSize({static_cast<float>(m_Display.Width()), static_cast<float>(m_Display.Height())});
    UISystem::FitScreenCanvases();
}

void InputPump::Handle(const SDL_Event& event) {
    // Canvases count pixels from the lower left.
    const auto flip = [this](int x, int y) {
        return glm::vec2(static_cast<float>(x), static_cast<float>(m_Display.Height() - y));
    };
    switch (event.type) {
    case SDL_QUIT:
        m_bClosed = true;
        Application::Quit();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_Display.RefreshSize()) {
            PublishScreenSize();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && EventSystem::IsPointerDown()) {
            EventSystem::CancelPointer();
        }
        break;
    case SDL_MOUSEMOTION:
        EventSystem::PointerMove(flip(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        EventSystem::PointerDown(flip(event.button.x, event.button.y), PointerButton(event.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        EventSystem::PointerUp(flip(event.button.x, event.button.y), PointerButton(event.button.button));
        break;
    case SDL_TEXTINPUT:
        if (EventSystem::Focused() != nullptr) {
            EventSystem::TextInput(event.text.text);
        }
        break;
    case SDL_KEYDOWN: {
        EventSystem::Key key;
        if (EventSystem::Focused() != nullptr && EditingKey(event.key.keysym.sym, key)) {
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
    if (field != nullptr && !m_bTextInput) {
        SDL_StartTextInput();
        m_bTextInput = true;
    } else if (field == nullptr && m_bTextInput) {
        SDL_StopTextInput();
        m_bTextInput = false;
    }
    if (field != nullptr) {
        if (const RectTransform* rect = field->GetGameObject()->GetRectTransform()) {
            const Rect area = rect->WorldRect();
            SDL_Rect where{static_cast<int>(area.X), m_Display.Height() - static_cast<int>(area.Y + area.Height),
                           static_cast<int>(area.Width), static_cast<int>(area.Height)};
            SDL_SetTextInputRect(&where);
        }
    }
}

} // namespace rb::sdl
