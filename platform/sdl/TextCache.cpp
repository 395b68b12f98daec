#include "sdl/TextCache.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstdlib>

namespace rb::sdl {

using rb::engine::Log;

namespace {

// About two seconds at 60 frames a second.
constexpr int kKeepFrames = 120;
// GetFont clamps sizes into this range before it looks for a font, so sizes 1 and 3 share the font
// opened at 4.
constexpr int kMinSize = 4;
constexpr int kMaxSize = 256;

} // namespace

TextCache::~TextCache() {
    Close();
}

// Starts from Close, because textures made with an earlier renderer cannot be drawn with a new
// one. When the library fails to start, m_bOwnsTtf stays false and a later Close does not call
// TTF_Quit.
bool TextCache::Open(SDL_Renderer* renderer) {
    Close();
    if (TTF_Init() != 0) {
        Log::Error(std::string("font library init failed: ") + TTF_GetError());
        return false;
    }
    m_bOwnsTtf = true;
    m_Renderer = renderer;
    return true;
}

// Has to run while the renderer still exists, as the textures belong to it. Fonts are closed
// before TTF_Quit, which must come last. The flag pairs one TTF_Quit with one successful TTF_Init,
// so closing twice does no harm.
void TextCache::Close() {
    for (auto& [key, entry] : m_Texts) {
        SDL_DestroyTexture(entry.Value.Texture);
    }
    m_Texts.clear();
    for (auto& [key, font] : m_Fonts) {
        TTF_CloseFont(font);
    }
    m_Fonts.clear();
    m_FailedFonts.clear();
    if (m_bOwnsTtf) {
        TTF_Quit();
        m_bOwnsTtf = false;
    }
    m_Renderer = nullptr;
}

std::string TextCache::DefaultFontPath() {
    if (const char* path = std::getenv("RB_FONT"); path != nullptr && *path != '\0') {
        return path;
    }
    // The search runs once and its result is kept, even an empty one. RB_FONT is read again on
    // each call and comes first.
    static const std::string found = [] {
        std::string path = FindChineseFont("WenQuanYi Micro Hei:lang=zh-cn");
        if (path.empty()) {
            path = FindChineseFont(":lang=zh-cn");
        }
        if (path.empty()) {
            Log::Error("no font with Chinese is installed (fonts-wqy-microhei has one); texts will not show");
        } else {
            Log::Info("font: " + path);
        }
        return path;
    }();
    return found;
}

TTF_Font* TextCache::GetFont(const std::string& path, int size) {
    const std::string file = path.empty() ? DefaultFontPath() : path;
    size = std::clamp(size, kMinSize, kMaxSize);
    const auto key = std::make_pair(file, size);
    if (auto found = m_Fonts.find(key); found != m_Fonts.end()) {
        return found->second;
    }
    // Failures are kept by file alone, so a file that failed at one size is not tried at another.
    // The retry with an empty path ends the recursion: it resolves to the default font, which
    // answers null if it has failed too.
    if (m_FailedFonts.contains(file)) {
        return file == DefaultFontPath() ? nullptr : GetFont("", size);
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (font == nullptr) {
        Log::Error("font not opened: " + file + ": " + TTF_GetError());
        m_FailedFonts[file] = true;
        // A text with a missing font still shows, in the default one.
        return file == DefaultFontPath() ? nullptr : GetFont("", size);
    }
    m_Fonts.emplace(key, font);
    return font;
}

TextCache::Line TextCache::Get(const std::string& path, int size, const std::string& text, int wrapWidth, Align align) {
    // The path and size go in as given, before GetFont resolves them: sizes 256 and 300 use the
    // same font but make two entries.
    const Key key{path, size, text, std::max(0, wrapWidth), static_cast<int>(align)};
    if (auto found = m_Texts.find(key); found != m_Texts.end()) {
        found->second.LastUsed = m_Frame;
        return found->second.Value;
    }
    Line line;
    TTF_Font* font = GetFont(path, size);
    if (font != nullptr && !text.empty() && m_Renderer != nullptr) {
        // Alignment is a setting of the shared font, not of the call, so it is set again before
        // each rendering.
        TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
        if (surface == nullptr) {
            Log::Warning(std::string("text not rendered: ") + TTF_GetError());
        } else {
            line.Texture = SDL_CreateTextureFromSurface(m_Renderer, surface);
            line.Width = surface->w;
            line.Height = surface->h;
            SDL_FreeSurface(surface);
            if (line.Texture != nullptr) {
                SDL_SetTextureBlendMode(line.Texture, SDL_BLENDMODE_BLEND);
            }
        }
    }
    // Empty and failed lines are stored as well, so a text that cannot be rendered is not tried
    // again while it keeps being asked for.
    m_Texts.emplace(key, Entry{line, m_Frame});
    return line;
}

int TextCache::MeasureWidth(const std::string& path, int size, const std::string& text) {
    TTF_Font* font = GetFont(path, size);
    int width = 0;
    if (font != nullptr && !text.empty()) {
        TTF_SizeUTF8(font, text.c_str(), &width, nullptr);
    }
    return width;
}

int TextCache::LineHeight(const std::string& path, int size) {
    TTF_Font* font = GetFont(path, size);
    return font != nullptr ? TTF_FontLineSkip(font) : size;
}

void TextCache::EndFrame() {
    ++m_Frame;
    std::erase_if(m_Texts, [this](auto& item) {
        // An entry last used in frame 10 stays through frame 130 and goes in frame 131. Fonts do
        // not age; they stay open until Close.
        if (m_Frame - item.second.LastUsed <= kKeepFrames) {
            return false;
        }
        SDL_DestroyTexture(item.second.Value.Texture);
        return true;
    });
}

} // namespace rb::sdl
