#pragma once

#include "engine/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/RenderItem.h"

#include <vector>

namespace rb::engine {

// Something drawn at its object's transform with a material. Disabled renderers and those on inactive
// objects are not drawn.
class Renderer : public Behaviour {
public:
    Material* GetMaterial() { return &m_Material; }
    const Material* GetMaterial() const { return &m_Material; }
    void SetMaterial(const Material& material) { m_Material = material; }
    // Drawing order: renderers of a higher order are painted over those of a lower one (the front-end paints
    // far to near only within one order).
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    virtual RenderItem Describe() const;

    // Every renderer to draw now, in creation order.
    static std::vector<Renderer*> Live();
    static std::vector<RenderItem> CollectLive();

private:
    friend void RegisterRenderComponents();
    Material m_Material;
    int m_SortingOrder = 0;
};

} // namespace rb::engine
