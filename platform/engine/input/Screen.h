#pragma once

namespace rb::engine {

// The size of the window (or of the headless frame) in pixels, set by the front-end. It belongs to the
// device, not the game, so Engine::Reset keeps it. 1280 x 720 until told.
class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);
    static float Dpi();
    static void SetDpi(float dpi);
};

} // namespace rb::engine
