#include "engine/ui/Sprite.h"

#include "engine/ui/Texture.h"

namespace rb::engine {

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<const Texture> texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    const Rect whole{0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return std::make_shared<Sprite>(std::move(texture), whole, glm::vec2(0.5f));
}

} // namespace rb::engine
