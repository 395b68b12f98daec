/*
 * Adds the shape to the base class's draw description and turns shape names into enum values.
 */
#include "engine/render/PrimitiveRenderer.h"

#include <utility>

namespace rb::engine {

RenderItem PrimitiveRenderer::Describe() const {
    RenderItem item = Renderer::Describe();
    item.Type = RenderItem::Kind::Primitive;
    item.Shape = m_Shape;
    return item;
}

// The match is exact and case-sensitive, and `out` is left untouched when it fails, so callers
// must check the result before reading it.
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

} // namespace rb::engine
