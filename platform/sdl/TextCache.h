#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

namespace rb::sdl {

// Fonts by file and size, and rendered texts as textures. Texts are rendered white once and tinted when
// drawn, so a colour tween costs nothing; entries unused for a while are dropped so that counters and typing
// do not pile up textures.
class TextCache {
public:
    struct Line {
        SDL_Texture* Texture = nullptr;
        int Width = 0;
        int Height = 0;
    };
    enum class Align { Left, Center, Right };

    TextCache() = default;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    bool Open(SDL_Renderer* renderer);
    void Close();

    // The CJK font every text falls back to: $RB_FONT, else the installed font fontconfig names for Simplified
    // Chinese, WenQuanYi Micro Hei (fonts-wqy-microhei) first. Asked once; empty (logged) when none is there.
    static std::string DefaultFontPath();
    // Fontconfig's answer for a pattern, only when the font it finds covers Simplified Chinese.
    static std::string FindChineseFont(const std::string& pattern);

    // Null (logged once per file) when the font cannot be opened; an empty path is the default font.
    TTF_Font* GetFont(const std::string& path, int size);
    // The text wrapped at `wrapWidth` pixels (0: only at line feeds); a texture of nothing for an empty text.
    Line Get(const std::string& path, int size, const std::string& text, int wrapWidth, Align align);
    // The width of `text` on one line.
    int MeasureWidth(const std::string& path, int size, const std::string& text);
    int LineHeight(const std::string& path, int size);

    // Called once a frame: drops what was not drawn for a while.
    void EndFrame();
    std::size_t Size() const { return m_Texts.size(); }

private:
    using Key = std::tuple<std::string, int, std::string, int, int>;
    struct Entry {
        Line Value;
        int LastUsed = 0;
    };

    SDL_Renderer* m_Renderer = nullptr;
    bool m_bOwnsTtf = false;
    int m_Frame = 0;
    std::map<std::pair<std::string, int>, TTF_Font*> m_Fonts;
    std::map<std::string, bool> m_FailedFonts;
    std::map<Key, Entry> m_Texts;
};

} // namespace rb::sdl
