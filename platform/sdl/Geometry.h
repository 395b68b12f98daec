#pragma once

#include "engine/Maths.h"

#include <SDL.h>

#include "sdl/DrawList.h"

#include <vector>

namespace rb::sdl {

// Filled shapes, recorded into a frame's draw list, through SDL_RenderGeometry, which every renderer (the
// software one included) draws the same way. Two exceptions. The software renderer samples textured triangles
// with too little precision for tiny textures (a 2x2 source comes out one colour, an 8x8 one a texel off):
// upright textured rectangles (whole images, bars) go through SDL_RenderCopyF, exact everywhere; rotated ones
// and radial fills keep that error, which stays within a texel for the game's textures of 48 pixels and more.
// Opaque upright rectangles on whole pixels go through SDL_RenderFillRectF: the same pixels as their two
// triangles, and far cheaper.
class Geometry {
public:
    static SDL_Color ToSdl(const rb::engine::Color& color);
    // A convex fan: the first point is the hub. With a texture, `uv` holds one coordinate per point.
    static void Fan(DrawList& list, const std::vector<SDL_FPoint>& points, SDL_Color color,
                    SDL_Texture* texture = nullptr, const std::vector<SDL_FPoint>* uv = nullptr);
    // A line `width` pixels thick.
    static void Line(DrawList& list, SDL_FPoint from, SDL_FPoint to, SDL_Color color, float width);
    static void Rect(DrawList& list, const SDL_FRect& rect, SDL_Color color);
};

} // namespace rb::sdl
