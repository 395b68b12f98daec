#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "engine/render/Material.h"

#include <glm/mat4x4.hpp>

#include <string>
#include <vector>

namespace rb::engine {

class Renderer;

enum class PrimitiveShape { Box, Quad, Cylinder };

// What the front-end needs to draw one renderer this frame.
struct RenderItem {
    enum class Kind { Mesh, Primitive, Sprite };
    const Renderer* Source = nullptr;
    Kind Type = Kind::Mesh;
    // Local to world, scale included. Primitives are unit sized around the origin: a box of side 1, a quad
    // of side 1 in the x-y plane facing -z, a cylinder of diameter 1 and height 2 along y.
    glm::mat4 World{1.0f};
    Color Tint{1.0f};
    PrimitiveShape Shape = PrimitiveShape::Box;
    // Mesh or sprite asset name, and the main texture's asset name; empty when none.
    std::string Asset;
    std::string Texture;
    int SortingOrder = 0;
};

// Something drawn at its object's transform with a material. Disabled renderers and those on inactive
// objects are not drawn.
class Renderer : public Behaviour {
public:
    Material* GetMaterial() { return &m_Material; }
    const Material* GetMaterial() const { return &m_Material; }
    void SetMaterial(const Material& material) { m_Material = material; }
    // Drawing order among sprites; later orders draw on top.
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    virtual RenderItem Describe() const;

    // Every renderer to draw now, in creation order.
    static std::vector<Renderer*> Live();
    static std::vector<RenderItem> CollectLive();

private:
    friend void RegisterFxComponents();
    Material m_Material;
    int m_SortingOrder = 0;
};

// A model by asset name; the front-end draws what it can for it (a box when it knows no mesh). The built-in
// meshes "Box", "Quad" and "Cylinder" are the primitive shapes.
class MeshRenderer : public Renderer {
public:
    const std::string& Mesh() const { return m_Mesh; }
    void SetMesh(std::string mesh) { m_Mesh = std::move(mesh); }
    RenderItem Describe() const override;

private:
    friend void RegisterFxComponents();
    std::string m_Mesh;
};

// An animated (skinned) model; drawn like a mesh.
class SkinnedMeshRenderer : public MeshRenderer {};

// A box, quad or cylinder of one colour, for drawing content without model files.
class PrimitiveRenderer : public Renderer {
public:
    PrimitiveShape Shape() const { return m_Shape; }
    void SetShape(PrimitiveShape shape) { m_Shape = shape; }
    // The material's main colour.
    Color GetColor() const { return GetMaterial()->GetColor(); }
    void SetColor(const Color& color) { GetMaterial()->SetColor(color); }
    RenderItem Describe() const override;
    // "Box", "Quad", "Cylinder"; false for other names.
    static bool ParseShape(const std::string& name, PrimitiveShape& out);

private:
    PrimitiveShape m_Shape = PrimitiveShape::Box;
};

// A flat picture (a quad) with a tint: its material's main colour.
class SpriteRenderer : public Renderer {
public:
    const std::string& Sprite() const { return m_Sprite; }
    void SetSprite(std::string sprite) { m_Sprite = std::move(sprite); }
    Color GetColor() const { return GetMaterial()->GetColor(); }
    void SetColor(const Color& color) { GetMaterial()->SetColor(color); }
    RenderItem Describe() const override;

private:
    friend void RegisterFxComponents();
    std::string m_Sprite;
};

} // namespace rb::engine
