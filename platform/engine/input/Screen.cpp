/*
 * Holds the screen's size and DPI in one static object that the setters overwrite in place, so a
 * change shows at the next read.
 */
#include "engine/input/Screen.h"

#include <algorithm>

namespace rb::engine {

namespace {

struct ScreenState {
    int Width = 1280;
    int Height = 720;
    float Dpi = 96.0f;
};

ScreenState& GetScreen() {
    static ScreenState state;
    return state;
}

} // namespace

int Screen::Width() {
    return GetScreen().Width;
}

int Screen::Height() {
    return GetScreen().Height;
}

void Screen::SetSize(int width, int height) {
    // Sizes of 0 or less become 1, which keeps divisions by width or height, as in Camera, finite.
    GetScreen().Width = std::max(1, width);
    GetScreen().Height = std::max(1, height);
}

float Screen::Dpi() {
    return GetScreen().Dpi;
}

void Screen::SetDpi(float dpi) {
    GetScreen().Dpi = dpi;
}

} // namespace rb::engine
