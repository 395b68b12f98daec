/*
 * Projects the scene to screen triangles on the CPU, lights them and records them into the draw
 * list. For each camera, Draw sets the view members, AddItem and AddParticles break shapes into
 * world-space triangles, AddTriangle culls, shades, projects and queues them, and Flush sorts the
 * queue and sends it off. The adding methods read those view members, so they work only once a
 * camera has been set. No depth buffer is involved: drawing order alone decides what covers what,
 * and triangles that pass through each other are not split.
 */
#include "sdl/ScenePainter.h"

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "sdl/Geometry.h"
#include "sdl/TextureCache.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace rb::sdl {

using namespace rb::engine;

namespace {

// Light from above, a little from the left and the front; the ambient share keeps shadowed faces readable.
const glm::vec3 kToLight = glm::normalize(glm::vec3(-0.35f, 1.0f, -0.55f));
// A face turned away from the light keeps 0.45 of its colour; one facing it squarely gets 0.45 +
// 0.55 = 1.
constexpr float kAmbient = 0.45f;
constexpr int kCylinderSides = 20;

// Corners run lower-left, upper-left, upper-right, lower-right as seen from outside. The texture
// coordinates in AddItem rely on that order, and culling relies on its winding.
struct Face {
    std::array<glm::vec3, 4> Corners;
};

// The unit box's faces, each wound clockwise seen from outside (the engine's left-handed axes: x right,
// y up, z forward).
const std::array<Face, 6>& BoxFaces() {
    static const std::array<Face, 6> faces = [] {
        const float h = 0.5f;
        return std::array<Face, 6>{{
            {{glm::vec3{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}}, // front (-z)
            {{glm::vec3{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}},     // back (+z)
            {{glm::vec3{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}}, // left (-x)
            {{glm::vec3{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}},     // right (+x)
            {{glm::vec3{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}},     // top (+y)
            {{glm::vec3{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}}, // bottom (-y)
        }};
    }();
    return faces;
}

// The 1 in w makes the matrix's translation count. The resulting w is dropped, so the matrix must
// be affine.
glm::vec3 Apply(const glm::mat4& matrix, const glm::vec3& point) {
    return glm::vec3(matrix * glm::vec4(point, 1.0f));
}

} // namespace

bool ScenePainter::Draw(int width, int height, const Color& fallback) {
    m_Width = static_cast<float>(width);
    m_Height = static_cast<float>(height);
    const std::vector<Camera*> cameras = Camera::AllCameras();
    const SDL_Color clear = Geometry::ToSdl(cameras.empty() ? fallback : cameras.front()->BackgroundColor());
    // Alpha is forced to 255, so a translucent background colour still clears the frame fully.
    // This is the only clear: later cameras draw over the earlier ones, and their background
    // colours go unused.
    m_List.Clear({clear.r, clear.g, clear.b, 255});
    if (cameras.empty()) {
        return false;
    }
    // Collected once and shared, so each camera draws the same list of items.
    const std::vector<RenderItem> items = Renderer::CollectLive();
    for (const Camera* camera : cameras) {
        m_Camera = camera;
        m_View = camera->WorldToCameraMatrix();
        m_Projection = camera->ProjectionMatrix();
        m_Eye = camera->GetTransform()->Position();
        for (const RenderItem& item : items) {
            AddItem(item);
        }
        AddParticles();
        // Flushing inside the loop puts a later camera's triangles on top of an earlier one's,
        // whatever their depths or sorting orders.
        Flush();
    }
    m_Camera = nullptr;
    return true;
}

void ScenePainter::AddItem(const RenderItem& item) {
    SDL_Texture* texture = nullptr;
    // A sprite that names no texture falls back to its asset name as the picture.
    const std::string& picture =
        item.Type == RenderItem::Kind::Sprite && item.Texture.empty() ? item.Asset : item.Texture;
    if (!picture.empty()) {
        texture = m_Textures.Get(picture);
    }
    const glm::vec2 noUv[3] = {};
    // Splits the quad along the diagonal from lower-left to upper-right. Both halves keep the
    // winding of the whole, so on a flat quad they get the same light. Texture v runs downward,
    // which is why the lower-left corner has v 1.
    auto addQuad = [&](const std::array<glm::vec3, 4>& local, bool bCull) {
        const glm::vec3 a = Apply(item.World, local[0]);
        const glm::vec3 b = Apply(item.World, local[1]);
        const glm::vec3 c = Apply(item.World, local[2]);
        const glm::vec3 d = Apply(item.World, local[3]);
        // Corners run lower-left, upper-left, upper-right, lower-right of the picture.
        const glm::vec2 first[3] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
        const glm::vec2 second[3] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
        AddTriangle({a, b, c}, texture != nullptr ? first : noUv, item.Tint, texture, bCull, item.SortingOrder);
        AddTriangle({a, c, d}, texture != nullptr ? second : noUv, item.Tint, texture, bCull, item.SortingOrder);
    };
    // A mesh item is drawn as its unit box, whatever its Shape says.
    const PrimitiveShape shape = item.Type == RenderItem::Kind::Mesh ? PrimitiveShape::Box : item.Shape;
    switch (shape) {
    case PrimitiveShape::Box:
        for (const Face& face : BoxFaces()) {
            addQuad(face.Corners, true);
        }
        break;
    case PrimitiveShape::Quad:
        // Facing -z, seen from both sides like a flat card.
        addQuad({glm::vec3{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}}, false);
        break;
    case PrimitiveShape::Cylinder: {
        const glm::vec3 top = Apply(item.World, {0.0f, 1.0f, 0.0f});
        const glm::vec3 bottom = Apply(item.World, {0.0f, -1.0f, 0.0f});
        // The cylinder has radius 0.5 and runs from y -1 to 1, so it is 2 tall before the item's
        // matrix. Twenty sides make steps of 18 degrees. Each side shows the whole picture, while
        // the caps take only the tint.
        for (int i = 0; i < kCylinderSides; ++i) {
            const float a0 = 2.0f * Maths::Pi * static_cast<float>(i) / kCylinderSides;
            const float a1 = 2.0f * Maths::Pi * static_cast<float>(i + 1) / kCylinderSides;
            const glm::vec3 p0{0.5f * std::cos(a0), 0.0f, 0.5f * std::sin(a0)};
            const glm::vec3 p1{0.5f * std::cos(a1), 0.0f, 0.5f * std::sin(a1)};
            const glm::vec3 up{0.0f, 1.0f, 0.0f};
            addQuad({p0 - up, p0 + up, p1 + up, p1 - up}, true);
            // The two caps list their rim points in opposite orders so that both face outward;
            // swapping either would make it vanish from outside and show from within.
            AddTriangle({top, Apply(item.World, p1 + up), Apply(item.World, p0 + up)}, noUv, item.Tint, nullptr, true,
                        item.SortingOrder);
            AddTriangle({bottom, Apply(item.World, p0 - up), Apply(item.World, p1 - up)}, noUv, item.Tint, nullptr,
                        true, item.SortingOrder);
        }
        break;
    }
    }
}

void ScenePainter::AddParticles() {
    // The first two columns of the inverse view matrix are the camera's right and up axes in world
    // space. Squares built on them always face the camera.
    const glm::vec3 right = glm::vec3(glm::inverse(m_View)[0]);
    const glm::vec3 up = glm::vec3(glm::inverse(m_View)[1]);
    const glm::vec2 noUv[3] = {};
    for (const ParticleSystem* system : ParticleSystem::Live()) {
        for (const Particle& particle : system->Particles()) {
            // Works on a copy, so the fade does not alter the particle itself. At age 1.5 of a
            // lifetime of 2, a quarter of the alpha is left; the floor on the lifetime prevents a
            // division by zero.
            Color tint = particle.Tint;
            // Fades out over its life.
            tint.a *= 1.0f - std::clamp(particle.Age / std::max(particle.Lifetime, 1e-3f), 0.0f, 1.0f);
            const glm::vec3 r = right * (particle.Size * 0.5f);
            const glm::vec3 u = up * (particle.Size * 0.5f);
            const glm::vec3 p = particle.Position;
            AddTriangle({p - r - u, p - r + u, p + r + u}, noUv, tint, nullptr, false);
            AddTriangle({p - r - u, p + r + u, p + r - u}, noUv, tint, nullptr, false);
        }
    }
}

void ScenePainter::AddTriangle(const glm::vec3 (&world)[3], const glm::vec2 (&uv)[3], const Color& color,
                               SDL_Texture* texture, bool bCull, int order) {
    glm::vec3 normal = glm::cross(world[1] - world[0], world[2] - world[0]);
    // The length of the cross product is twice the triangle's area. It serves both to reject
    // triangles collapsed to a line or point and to normalise, so the test has to come before the
    // division.
    const float area = glm::length(normal);
    if (area <= 1e-12f) {
        return;
    }
    normal /= area;
    const glm::vec3 centre = (world[0] + world[1] + world[2]) / 3.0f;
    // Wound clockwise seen from outside, so in the engine's left-handed axes the cross product points out.
    const bool bFacing = glm::dot(normal, centre - m_Eye) < 0.0f;
    if (bCull && !bFacing) {
        return;
    }
    // An unculled triangle seen from behind is lit by its flipped normal, so a flat card takes its
    // light on the side being viewed.
    const glm::vec3 outward = bFacing ? normal : -normal;
    const float light = kAmbient + (1.0f - kAmbient) * std::max(0.0f, glm::dot(outward, kToLight));
    // Light scales the colour only; alpha passes through unchanged. A triangle whose alpha rounds
    // to 0 is left out of the queue.
    const SDL_Color shaded = Geometry::ToSdl({color.r * light, color.g * light, color.b * light, color.a});
    if (shaded.a == 0) {
        return;
    }
    Triangle triangle{};
    const float nearPlane = m_Camera->NearClipPlane();
    for (int i = 0; i < 3; ++i) {
        // View z grows away from the camera. The factor 0.999 below leaves slack for rounding, so
        // a corner lying on the near plane is not dropped.
        const glm::vec4 view = m_View * glm::vec4(world[i], 1.0f);
        // Triangles crossing the near plane are dropped, not clipped: the game camera looks down on the board
        // from afar.
        if (view.z < nearPlane * 0.999f) {
            return;
        }
        const glm::vec4 clip = m_Projection * view;
        // The perspective division applies only to a perspective camera; an orthographic one uses
        // the clip coordinates as they are.
        const float w = m_Camera->Orthographic() ? 1.0f : clip.w;
        // Maps -1 to 1 onto the frame: x 0 on a width of 540 lands at 270. The y formula is
        // mirrored because screen y runs downward, so 1 becomes 0 and -1 becomes the full height.
        const float x = (clip.x / w * 0.5f + 0.5f) * m_Width;
        const float y = (0.5f - clip.y / w * 0.5f) * m_Height;
        triangle.Corners[i] = SDL_Vertex{{x, y}, shaded, {uv[i].x, uv[i].y}};
    }
    triangle.Order = order;
    // One depth stands for the whole triangle, taken at its centre, so large triangles close to
    // small ones may sort differently from what their nearest points suggest.
    triangle.Depth = glm::vec3(m_View * glm::vec4(centre, 1.0f)).z;
    triangle.Texture = texture;
    m_Triangles.push_back(triangle);
}

void ScenePainter::Flush() {
    // Lower orders are drawn first, and within an order the farthest first. Order 0 at depth 5
    // comes before order 1 at depth 9, but after order 0 at depth 9. The stable sort keeps ties in
    // the order they were added.
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(), [](const Triangle& a, const Triangle& b) {
        return a.Order != b.Order ? a.Order < b.Order : a.Depth > b.Depth;
    });
    // Neighbouring triangles of one texture go to SDL in one call.
    std::vector<SDL_Vertex> batch;
    SDL_Texture* current = nullptr;
    auto send = [&] {
        if (!batch.empty()) {
            // Without indices, SDL takes the vertices three at a time as separate triangles.
            m_List.Geometry(current, batch.data(), static_cast<int>(batch.size()), nullptr, 0);
            batch.clear();
        }
    };
    for (const Triangle& triangle : m_Triangles) {
        // The waiting batch must go out before current changes, because send uses current as its
        // texture. Only neighbours are merged, since gathering a texture's triangles from farther
        // apart would break the sorted order: textures A, A, B, A make three calls.
        if (triangle.Texture != current) {
            send();
            current = triangle.Texture;
        }
        batch.insert(batch.end(), std::begin(triangle.Corners), std::end(triangle.Corners));
    }
    // The loop sends a batch only when the texture changes, so the last one is still waiting here.
    send();
    // Emptied so that the next camera does not draw this one's triangles again.
    m_Triangles.clear();
}

} // namespace rb::sdl
