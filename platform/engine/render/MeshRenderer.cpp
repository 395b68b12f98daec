#include "engine/render/MeshRenderer.h"

namespace rb::engine {

RenderItem MeshRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    item.Type = RenderItem::Kind::Mesh;
    item.Asset = m_Mesh;
    return item;
}

} // namespace rb::engine
