#pragma once

#include "engine/render/Renderer.h"

#include <string>

namespace rb::engine {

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

} // namespace rb::engine
