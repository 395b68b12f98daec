#include "sdl/Geometry.h"
#include "sdl/DrawList.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rb::sdl {
namespace {

constexpr int kSize = 64;

// A software renderer on a surface of the offscreen window's format, cleared to the game's background.
struct Canvas {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> Surface{
        SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGB888), &SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> Renderer{SDL_CreateSoftwareRenderer(Surface.get()),
                                                                    &SDL_DestroyRenderer};
    Canvas() {
        SDL_SetRenderDrawBlendMode(Renderer.get(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(Renderer.get(), 30, 34, 44, 255);
        SDL_RenderClear(Renderer.get());
    }
    // Colour only: the format's fourth byte is padding, which the fill and the triangles fill differently.
    Uint32 At(int i) const { return static_cast<const Uint32*>(Surface->pixels)[i] & 0xFFFFFFu; }
};

// Whichever way Fan draws a shape, the pixels are those of its triangles through SDL_RenderGeometry.
TEST(GeometryTest, ShapesDrawTheSamePixelsAsTheirTriangles) {
    struct Case {
        const char* Name;
        std::vector<SDL_FPoint> Points;
        SDL_Color Color;
    };
    // Corners in the order the UI gives them: lower left, upper left, upper right, lower right.
    auto upright = [](float x, float y, float w, float h) {
        return std::vector<SDL_FPoint>{{x, y + h}, {x, y}, {x + w, y}, {x + w, y + h}};
    };
    const Case cases[] = {
        {"opaque on whole pixels", upright(5, 7, 30, 20), {200, 100, 50, 255}},
        {"opaque on fractional pixels", upright(5.3f, 7.6f, 30.4f, 20.2f), {200, 100, 50, 255}},
        {"translucent on whole pixels", upright(5, 7, 30, 20), {200, 100, 50, 120}},
        {"translucent on fractional pixels", upright(5.5f, 7.5f, 30.25f, 20.75f), {10, 250, 90, 33}},
        {"a thin bar", upright(3, 40, 50, 1), {255, 255, 255, 255}},
        {"rotated", {{32, 4}, {60, 32}, {32, 60}, {4, 32}}, {90, 90, 200, 255}},
    };
    for (const Case& c : cases) {
        Canvas viaFan;
        DrawList list;
        Geometry::Fan(list, c.Points, c.Color);
        list.Replay(viaFan.Renderer.get());

        Canvas viaTriangles;
        std::vector<SDL_Vertex> vertices;
        for (const SDL_FPoint& point : c.Points) {
            vertices.push_back({point, c.Color, {0.0f, 0.0f}});
        }
        const int indices[] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(viaTriangles.Renderer.get(), nullptr, vertices.data(), 4, indices, 6);

        int differing = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            differing += viaFan.At(i) != viaTriangles.At(i);
        }
        EXPECT_EQ(differing, 0) << c.Name;
    }
}

} // namespace
} // namespace rb::sdl
