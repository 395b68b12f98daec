/*
 * Builds the front-end's draw list: CollectLive asks each live renderer to describe itself, and
 * the virtual Describe lets derived types extend the common part.
 */
#include "engine/render/Renderer.h"

#include "engine/LiveComponents.h"
#include "engine/Transform.h"

namespace rb::engine {

// Type, Shape and Asset keep their RenderItem defaults here; overrides call this first and then
// fill them in.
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

} // namespace rb::engine
