#pragma once

#include "engine/Maths.h"

#include <glm/mat4x4.hpp>

#include <string>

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

} // namespace rb::engine
