#include "engine/render/Renderer.h"

#include "engine/Transform.h"
#include "engine/render/LiveComponents.h"

namespace rb::engine {

RenderItem Renderer::Describe() const {
    RenderItem item;
    item.Source = this;
    item.World = GetTransform()->LocalToWorldMatrix();
    item.Tint = m_Material.GetColor();
    item.Texture = m_Material.GetTexture(Material::MainTexture);
    item.SortingOrder = m_SortingOrder;
    return item;
}

std::vector<Renderer*> Renderer::Live() {
    return LiveComponents<Renderer>();
}

std::vector<RenderItem> Renderer::CollectLive() {
    std::vector<RenderItem> items;
    for (const Renderer* renderer : Live()) {
        items.push_back(renderer->Describe());
    }
    return items;
}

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

RenderItem PrimitiveRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    item.Type = RenderItem::Kind::Primitive;
    item.Shape = m_Shape;
    return item;
}

bool PrimitiveRenderer::ParseShape(const std::string& name, PrimitiveShape& out) {
    static const std::pair<const char*, PrimitiveShape> kShapes[] = {
        {"Box", PrimitiveShape::Box}, {"Quad", PrimitiveShape::Quad}, {"Cylinder", PrimitiveShape::Cylinder}};
    for (const auto& [text, shape] : kShapes) {
        if (name == text) {
            out = shape;
            return true;
        }
    }
    return false;
}

RenderItem SpriteRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    item.Type = RenderItem::Kind::Sprite;
    item.Shape = PrimitiveShape::Quad;
    item.Asset = m_Sprite;
    return item;
}

} // namespace rb::engine
