/*
 * Describes a sprite as a quad carrying the sprite's asset name, on top of the base description.
 */
#include "engine/render/SpriteRenderer.h"

namespace rb::engine {

RenderItem SpriteRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    item.Type = RenderItem::Kind::Sprite;
    item.Shape = PrimitiveShape::Quad;
    item.Asset = m_Sprite;
    return item;
}

} // namespace rb::engine
