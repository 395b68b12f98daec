#include "sdl/TextureCache.h"

#include "engine/Log.h"
#include "engine/ui/Texture.h"

#include <SDL_image.h>

namespace rb::sdl {

SDL_Texture* TextureCache::Get(const std::string& nameOrPath) {
    if (auto found = m_Textures.find(nameOrPath); found != m_Textures.end()) {
        return found->second;
    }
    const std::string path = rb::engine::Texture::ResolvePath(nameOrPath);
    SDL_Texture* texture = m_Renderer != nullptr && !path.empty() ? IMG_LoadTexture(m_Renderer, path.c_str()) : nullptr;
    if (texture == nullptr) {
        rb::engine::Log::Error("picture not loaded: " + nameOrPath + ": " + IMG_GetError());
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Pictures are drawn larger than they are (a 128-pixel panel fills half the screen): blended between
        // pixels, their rounded rims stay smooth instead of turning into steps.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    // Failures are kept too, so a missing file is reported once and not read again every frame.
    m_Textures.emplace(nameOrPath, texture);
    return texture;
}

// The textures belong to the renderer, so this has to run before the renderer is destroyed.
// Forgetting the failures too lets a missing picture be tried again.
void TextureCache::Clear() {
    for (auto& [path, texture] : m_Textures) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    m_Textures.clear();
}

} // namespace rb::sdl
