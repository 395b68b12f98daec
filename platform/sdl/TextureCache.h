#pragma once

#include <SDL.h>

#include <map>
#include <string>

namespace rb::sdl {

// Picture files as renderer textures, loaded the first time they are drawn. A file that fails to load is
// logged once and drawn as its plain colour.
class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache() { Clear(); }

    void SetRenderer(SDL_Renderer* renderer) { m_Renderer = renderer; }
    // An asset name ("Assets/...") or a file path; null when the file cannot be loaded. Keyed by what it is
    // given, so a frame's lookups cost no path building and a bad name is reported once.
    SDL_Texture* Get(const std::string& nameOrPath);
    void Clear();

private:
    SDL_Renderer* m_Renderer = nullptr;
    std::map<std::string, SDL_Texture*> m_Textures;
};

} // namespace rb::sdl
