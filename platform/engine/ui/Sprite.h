#pragma once

#include "engine/RectTransform.h"

#include <glm/vec2.hpp>

#include <memory>

namespace rb::engine {

class Texture;

// A part of a texture (a rectangle in pixels, origin lower left) with its pivot as a fraction of that part.
class Sprite {
public:
    Sprite(std::shared_ptr<const Texture> texture, const Rect& rect, const glm::vec2& pivot)
        : m_Texture(std::move(texture)), m_Rect(rect), m_Pivot(pivot) {}

    // The whole texture with its pivot at the centre; null for a null texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<const Texture> texture);

    const std::shared_ptr<const Texture>& GetTexture() const { return m_Texture; }
    const Rect& GetRect() const { return m_Rect; }
    glm::vec2 Pivot() const { return m_Pivot; }

private:
    std::shared_ptr<const Texture> m_Texture;
    Rect m_Rect;
    glm::vec2 m_Pivot;
};

} // namespace rb::engine
