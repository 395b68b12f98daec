#pragma once

#include <SDL.h>

#include <utility>

namespace rb::sdl {

class Display;

// Hands SDL's events to the engine once a frame: pointer and text to the UI event system, the window size
// to the screen, and a window close to Application::Quit.
class InputPump {
public:
    explicit InputPump(Display& display) : m_Display(display) {}

    // Drains SDL's queue; answers false once the window was closed.
    bool Pump();
    // Handles one event (tests push synthetic events through this too).
    void Handle(const SDL_Event& event);
    bool Closed() const { return m_bClosed; }
    // Whether the window's picture was lost or resized since the last call.
    bool TakeNeedsRedraw() { return std::exchange(m_bNeedsRedraw, false); }
    // Tells the engine about the drawable size.
    void PublishScreenSize();

private:
    void KeepTextInput();

    Display& m_Display;
    bool m_bClosed = false;
    bool m_bNeedsRedraw = false;
    bool m_bTextInput = false;
};

} // namespace rb::sdl
