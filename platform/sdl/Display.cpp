#include "sdl/Display.h"

#include "engine/Log.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace rb::sdl {

using rb::engine::Log;

namespace {

// Without a GPU render node OpenGL could only rasterise on the CPU (Mesa's llvmpipe, as under Xvfb or in a virtual
// machine): no faster than SDL's own software renderer, and it brings LLVM (some 60 MB resident), a GL copy of
// every texture and a thread per core. Loaded once, none of that leaves the process, so this is decided before.
bool HasRenderNode() {
#ifdef __EMSCRIPTEN__
    // The page's WebGL.
    return true;
#endif
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            return true;
        }
    }
    return false;
}

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    // The page's canvas.
    return true;
#endif
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

Display::~Display() {
    Close();
}

bool Display::Open(const Options& options) {
    Close();
    m_bHeadless = options.bHeadless || !HasDisplay();
    if (m_bHeadless) {
        // Hints only: an explicit SDL_VIDEODRIVER (dummy, say) in the environment still wins.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Else SDL presents the software frame through a GL texture, loading GL drivers for nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("video init failed: ") + SDL_GetError());
        return false;
    }
    m_bOwnsVideo = true;
#ifdef __EMSCRIPTEN__
    // The canvas keeps the phone's pixels; the page's style fits it to the tab, and SDL maps the pointer back.
    const Uint32 flags = SDL_WINDOW_SHOWN;
    const bool bShrink = false;
#else
    if (!m_bHeadless && !HasRenderNode()) {
        // The software frame goes to the window as it is, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const Uint32 flags = m_bHeadless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    const bool bShrink = !m_bHeadless;
#endif
    int width = options.Width;
    int height = options.Height;
    SDL_Rect usable{};
    if (bShrink && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h * 9 / 10) {
        // A phone-shaped window taller than a laptop's screen: the same shape, smaller; canvases follow the size.
        width = width * usable.h * 9 / 10 / height;
        height = usable.h * 9 / 10;
    }
    m_Window =
        SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (m_Window == nullptr) {
        Log::Error(std::string("window creation failed: ") + SDL_GetError());
        Close();
        return false;
    }
    if (!m_bHeadless && HasRenderNode()) {
        m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (m_Renderer == nullptr) {
        // No GPU (Xvfb, a remote session): the software renderer draws the same picture.
        m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (m_Renderer == nullptr) {
        Log::Error(std::string("renderer creation failed: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    RefreshSize();
    return true;
}

// Tears down in reverse order of creation. Each step checks and resets its own member, so repeated
// calls and partly opened displays are fine.
void Display::Close() {
    if (m_Renderer != nullptr) {
        SDL_DestroyRenderer(m_Renderer);
        m_Renderer = nullptr;
    }
    if (m_Window != nullptr) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (m_bOwnsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_bOwnsVideo = false;
    }
    m_Width = m_Height = 0;
}

// A failed query answers false and keeps the last known size.
bool Display::RefreshSize() {
    int width = 0;
    int height = 0;
    if (m_Renderer == nullptr || SDL_GetRendererOutputSize(m_Renderer, &width, &height) != 0) {
        return false;
    }
    const bool changed = width != m_Width || height != m_Height;
    m_Width = width;
    m_Height = height;
    return changed;
}

SDL_Surface* Display::ReadPixels() const {
    if (m_Renderer == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, m_Width, m_Height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        Log::Error(std::string("screenshot surface failed: ") + SDL_GetError());
        return nullptr;
    }
    if (SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        Log::Error(std::string("reading the frame failed: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool Display::SavePng(const std::string& path) const {
    SDL_Surface* surface = ReadPixels();
    if (surface == nullptr) {
        return false;
    }
    // The error code keeps directory creation from throwing; if the folder is still missing, the
    // PNG write fails and is logged. A bare file name has no parent to create.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) {
        Log::Error("screenshot not saved: " + path + ": " + IMG_GetError());
        return false;
    }
    Log::Info("screenshot saved: " + path);
    return true;
}

} // namespace rb::sdl
