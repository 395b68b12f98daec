#include "sdl/TextureCache.h"

#include "engine/Log.h"

#include <SDL_image.h>

namespace rb::sdl {

SDL_Texture* TextureCache::Get(const std::string& path) {
    if (auto found = m_Textures.find(path); found != m_Textures.end()) {
        return found->second;
    }
    SDL_Texture* texture = m_Renderer != nullptr ? IMG_LoadTexture(m_Renderer, path.c_str()) : nullptr;
    if (texture == nullptr) {
        rb::engine::Log::Error("picture not loaded: " + path + ": " + IMG_GetError());
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // Failures are kept too, so a missing file is reported once and not read again every frame.
    m_Textures.emplace(path, texture);
    return texture;
}

void TextureCache::Clear() {
    for (auto& [path, texture] : m_Textures) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    m_Textures.clear();
}

} // namespace rb::sdl
