/*
 * Turns filled polygons, thick lines and rectangles into draw-list commands. Line and Rect only
 * work out four corners and hand them to Fan, which chooses how to record the shape: a texture
 * copy, a plain fill or a fan of triangles. The two helpers behind the first two forms either
 * record their command and answer true, or record nothing and answer false, so Fan can fall
 * through to the triangles without drawing a shape twice. Nothing is kept between calls.
 */
#include "sdl/Geometry.h"

#include <algorithm>
#include <cmath>

namespace rb::sdl {

SDL_Color Geometry::ToSdl(const rb::engine::Color& color) {
    // Clamping comes before scaling so that a value such as 1.2 ends at 255 instead of wrapping in
    // the narrow cast. Rounding is to nearest: 0.5 becomes 127.5 and then 128.
    auto channel = [](float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

namespace {

bool Near(float a, float b) {
    // The tolerance is absolute, so it means a thousandth of whatever the caller compares: a
    // pixel, a texel or the whole width of a texture.
    return std::fabs(a - b) < 1e-3f;
}

struct Extent {
    float Left, Right, Top, Bottom;
};

// Reads the first point before looping, so the list must not be empty. Both callers check for
// exactly four points first.
Extent Span(const std::vector<SDL_FPoint>& points) {
    Extent extent{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const SDL_FPoint& point : points) {
        extent.Left = std::min(extent.Left, point.x);
        extent.Right = std::max(extent.Right, point.x);
        extent.Top = std::min(extent.Top, point.y);
        extent.Bottom = std::max(extent.Bottom, point.y);
    }
    return extent;
}

// An upright rectangle showing whole texels of its texture the right way up goes through SDL_RenderCopyF,
// which maps texels exactly on every renderer.
bool CopyIfUpright(DrawList& list, const std::vector<SDL_FPoint>& points, SDL_Color color, SDL_Texture* texture,
                   const std::vector<SDL_FPoint>& uv) {
    if (points.size() != 4 || uv.size() != 4) {
        return false;
    }
    const auto [left, right, top, bottom] = Span(points);
    int width = 0;
    int height = 0;
    // On a rectangle this thin, left and right (or top and bottom) could not be told apart below.
    if (right - left < 1e-3f || bottom - top < 1e-3f ||
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) {
        return false;
    }
    // Each corner's texture coordinate, in texels, must follow from where it sits.
    const SDL_FPoint* corner[2][2] = {};
    // Slots are column first (0 left, 1 right), then row (0 top, 1 bottom), so the caller may list
    // the points in any order. A rotated rectangle has points away from the corners of its
    // bounding box and is turned down here.
    for (std::size_t i = 0; i < 4; ++i) {
        const bool atLeft = Near(points[i].x, left);
        const bool atTop = Near(points[i].y, top);
        if ((!atLeft && !Near(points[i].x, right)) || (!atTop && !Near(points[i].y, bottom))) {
            return false;
        }
        corner[atLeft ? 0 : 1][atTop ? 0 : 1] = &uv[i];
    }
    // Two points on the same corner leave another slot null, which must be caught before the slots
    // are read.
    for (const auto& column : corner) {
        for (const SDL_FPoint* at : column) {
            if (at == nullptr) {
                return false;
            }
        }
    }
    const float u0 = corner[0][0]->x * static_cast<float>(width);
    const float v0 = corner[0][0]->y * static_cast<float>(height);
    const float u1 = corner[1][1]->x * static_cast<float>(width);
    const float v1 = corner[1][1]->y * static_cast<float>(height);
    // The source rectangle holds whole texels, unmirrored, so anything else is left to the
    // triangles. On a texture 48 wide, u from 0.25 to 0.75 gives texels 12 to 36 and passes; a
    // start of 0.26 gives 12.48 and does not.
    if (!Near(corner[1][0]->x, corner[1][1]->x) || !Near(corner[1][0]->y, corner[0][0]->y) ||
        !Near(corner[0][1]->x, corner[0][0]->x) || !Near(corner[0][1]->y, corner[1][1]->y) || u1 <= u0 || v1 <= v0 ||
        !Near(u0, std::round(u0)) || !Near(v0, std::round(v0)) || !Near(u1, std::round(u1)) ||
        !Near(v1, std::round(v1))) {
        return false;
    }
    // Rounds rather than truncates: a product of 11.9996 passes the test above and must become 12,
    // not 11.
    const SDL_Rect source{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                          static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
    const SDL_FRect target{left, top, right - left, bottom - top};
    list.Copy(texture, &source, target, color);
    return true;
}

// An opaque upright rectangle on whole pixels goes to the renderer's rectangle fill, which covers exactly the
// pixels its two triangles would. Others keep the triangles: the software renderer blends translucent
// triangles and covers fractional edges a little differently from its fill, and the picture must not change.
bool FillIfUpright(DrawList& list, const std::vector<SDL_FPoint>& points, SDL_Color color) {
    if (points.size() != 4 || color.a != 255) {
        return false;
    }
    const auto [left, right, top, bottom] = Span(points);
    // Writing the size test as a negation also turns away extents that are NaN, since comparisons
    // with NaN are false.
    if (!(right > left && bottom > top) || left != std::floor(left) || right != std::floor(right) ||
        top != std::floor(top) || bottom != std::floor(bottom)) {
        return false;
    }
    // Each corner once, exactly: a corner a little off makes a slightly skewed shape the triangles would show.
    unsigned corners = 0;
    for (const SDL_FPoint& point : points) {
        if ((point.x != left && point.x != right) || (point.y != top && point.y != bottom)) {
            return false;
        }
        // One bit for each corner: left-top 1, right-top 2, left-bottom 4, right-bottom 8. Four
        // distinct corners add up to 0xF, while a repeated corner leaves another's bit unset.
        corners |= 1u << ((point.x == left ? 0 : 1) + (point.y == top ? 0 : 2));
    }
    if (corners != 0xFu) {
        return false;
    }
    list.Fill({left, top, right - left, bottom - top}, color);
    return true;
}

} // namespace

void Geometry::Fan(DrawList& list, const std::vector<SDL_FPoint>& points, SDL_Color color, SDL_Texture* texture,
                   const std::vector<SDL_FPoint>* uv) {
    if (points.size() < 3 || color.a == 0) {
        return;
    }
    if (texture != nullptr && uv != nullptr && CopyIfUpright(list, points, color, texture, *uv)) {
        return;
    }
    // A texture without coordinates counts as no texture, both here and in the final call below.
    if ((texture == nullptr || uv == nullptr) && FillIfUpright(list, points, color)) {
        return;
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SDL_FPoint coord{0.0f, 0.0f};
        // When uv is shorter than the points, the remaining corners take (0, 0) instead of reading
        // past its end.
        if (texture != nullptr && uv != nullptr && i < uv->size()) {
            coord = (*uv)[i];
        }
        vertices.push_back({points[i], color, coord});
    }
    std::vector<int> indices;
    indices.reserve((points.size() - 2) * 3);
    // Each triangle joins the hub to one outer edge, which covers the shape exactly only if it is
    // convex. Five points give 0-1-2, 0-2-3 and 0-3-4, the nine indices reserved above.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    list.Geometry(uv != nullptr ? texture : nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                  static_cast<int>(indices.size()));
}

void Geometry::Line(DrawList& list, SDL_FPoint from, SDL_FPoint to, SDL_Color color, float width) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and dividing by it would make the corners NaN.
    if (length <= 0.0f) {
        return;
    }
    // The offset is perpendicular to the line and half its width long. From (0, 0) to (10, 0) with
    // width 4 it is (0, 2), so the corners lie at y 2 and -2 and the ends are cut flat at the
    // given points.
    const float nx = -dy / length * width * 0.5f;
    const float ny = dx / length * width * 0.5f;
    Fan(list, {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
        color);
}

void Geometry::Rect(DrawList& list, const SDL_FRect& rect, SDL_Color color) {
    Fan(list,
        {{rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h}, {rect.x, rect.y + rect.h}},
        color);
}

} // namespace rb::sdl
