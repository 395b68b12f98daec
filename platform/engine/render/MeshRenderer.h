#pragma once

#include "engine/render/Renderer.h"

#include <string>

namespace rb::engine {

// A model by asset name; the front-end draws what it can for it (a box when it knows no mesh). The built-in
// meshes "Box", "Quad" and "Cylinder" are the primitive shapes.
class MeshRenderer : public Renderer {
public:
    const std::string& Mesh() const { return m_Mesh; }
    void SetMesh(std::string mesh) { m_Mesh = std::move(mesh); }
    RenderItem Describe() const override;

private:
    friend void RegisterRenderComponents();
    std::string m_Mesh;
};

} // namespace rb::engine
