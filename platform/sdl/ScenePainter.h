#pragma once

#include "engine/Maths.h"

#include <SDL.h>
#include <glm/mat4x4.hpp>

#include <vector>

namespace rb::engine {
class Camera;
struct RenderItem;
} // namespace rb::engine

namespace rb::sdl {

class DrawList;
class TextureCache;

// Draws the renderers and particles of the scene through each camera: every shape broken into triangles,
// lit flat by one fixed light, and painted in rising sorting order of their renderers, far to near within
// one order (SDL's 2D renderer has no depth buffer). Flat things under the rest (the ground, floor tiles)
// take a lower order, since a big face's middle can be nearer than what stands on its far half.
class ScenePainter {
public:
    ScenePainter(DrawList& list, TextureCache& textures) : m_List(list), m_Textures(textures) {}

    // Fills the frame with the first camera's background and draws every camera's view, in camera depth
    // order; without a camera only `fallback` is painted. Answers whether a camera drew.
    bool Draw(int width, int height, const rb::engine::Color& fallback);

private:
    struct Triangle {
        SDL_Vertex Corners[3];
        int Order;
        float Depth;
        SDL_Texture* Texture;
    };
    void AddItem(const rb::engine::RenderItem& item);
    void AddParticles();
    // A world triangle (with texture coordinates when textured); culled when facing away and `bCull`.
    void AddTriangle(const glm::vec3 (&world)[3], const glm::vec2 (&uv)[3], const rb::engine::Color& color,
                     SDL_Texture* texture, bool bCull, int order = 0);
    void Flush();

    DrawList& m_List;
    TextureCache& m_Textures;
    const rb::engine::Camera* m_Camera = nullptr;
    glm::mat4 m_View{1.0f};
    glm::mat4 m_Projection{1.0f};
    glm::vec3 m_Eye{0.0f};
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    std::vector<Triangle> m_Triangles;
};

} // namespace rb::sdl
