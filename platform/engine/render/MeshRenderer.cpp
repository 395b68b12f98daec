#include "engine/render/MeshRenderer.h"

#include "engine/render/PrimitiveRenderer.h"

namespace rb::engine {

RenderItem MeshRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    // The built-in meshes are named like the primitive shapes and drawn as them.
    if (PrimitiveRenderer::ParseShape(m_Mesh, item.Shape)) {
        item.Type = RenderItem::Kind::Primitive;
        return item;
    }
    item.Type = RenderItem::Kind::Mesh;
    item.Asset = m_Mesh;
    return item;
}

} // namespace rb::engine
