#include "sdl/Geometry.h"

#include <algorithm>
#include <cmath>

namespace rb::sdl {

SDL_Color Geometry::ToSdl(const rb::engine::Color& color) {
    auto channel = [](float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

void Geometry::Fan(SDL_Renderer* renderer, const std::vector<SDL_FPoint>& points, SDL_Color color, SDL_Texture* texture,
                   const std::vector<SDL_FPoint>* uv) {
    if (points.size() < 3 || color.a == 0) {
        return;
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SDL_FPoint coord{0.0f, 0.0f};
        if (texture != nullptr && uv != nullptr && i < uv->size()) {
            coord = (*uv)[i];
        }
        vertices.push_back({points[i], color, coord});
    }
    std::vector<int> indices;
    indices.reserve((points.size() - 2) * 3);
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(renderer, uv != nullptr ? texture : nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void Geometry::Line(SDL_Renderer* renderer, SDL_FPoint from, SDL_FPoint to, SDL_Color color, float width) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) {
        return;
    }
    const float nx = -dy / length * width * 0.5f;
    const float ny = dx / length * width * 0.5f;
    Fan(renderer,
        {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
        color);
}

void Geometry::Rect(SDL_Renderer* renderer, const SDL_FRect& rect, SDL_Color color) {
    Fan(renderer,
        {{rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}},
        color);
}

} // namespace rb::sdl
