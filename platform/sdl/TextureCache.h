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
    // Null when the file cannot be loaded.
    SDL_Texture* Get(const std::string& path);
    void Clear();

private:
    SDL_Renderer* m_Renderer = nullptr;
    std::map<std::string, SDL_Texture*> m_Textures;
};

} // namespace rb::sdl
