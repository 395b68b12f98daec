#pragma once

#include <SDL.h>

#include <string>

namespace rb::sdl {

// The window and its renderer. Headless runs use SDL's offscreen video driver with the software renderer, so
// the same drawing code runs, and screenshots come out the same, with or without a display.
class Display {
public:
    struct Options {
        bool bHeadless = false;
        int Width = 540;
        int Height = 960;
        std::string Title = "Ringboard";
    };

    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display();

    // Logs and answers false when SDL cannot give a window or a renderer.
    bool Open(const Options& options);
    void Close();
    bool IsOpen() const { return m_Renderer != nullptr; }
    bool IsHeadless() const { return m_bHeadless; }

    SDL_Renderer* Renderer() const { return m_Renderer; }
    SDL_Window* Window() const { return m_Window; }
    // The drawable size in pixels.
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Re-reads the drawable size after the window changed; answers whether it did.
    bool RefreshSize();

    // The frame drawn so far as an RGBA surface (the caller frees it), or null (logged).
    SDL_Surface* ReadPixels() const;
    // Writes the frame drawn so far as a PNG; answers whether it was written (failures logged).
    bool SavePng(const std::string& path) const;

private:
    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    bool m_bHeadless = false;
    bool m_bOwnsVideo = false;
    int m_Width = 0;
    int m_Height = 0;
};

} // namespace rb::sdl
