/*
 * Computes which part of an image shows at its fill amount, and whether a point lies in that part.
 * UnitShape builds the part in a unit square, and FillShape scales it to the object's rectangle;
 * IsFilledAt goes the other way and brings the point into the unit square. For radial fills both
 * take hub, start angle, span and direction from RadialSweep, so the drawn slice and the hit test
 * follow the same geometry.
 */
#include "engine/ui/Image.h"

#include "engine/GameObject.h"
#include "engine/Maths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rb::engine {

namespace {

constexpr float kDegrees = 180.0f / Maths::Pi;

// Degrees into [0, 360).
float Wrap(float degrees) {
    // fmod keeps the sign of its input: -450 gives -90, which the next line turns into 270.
    float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// Where a ray from `hub` (inside or on the unit square) at `degrees` leaves the square.
glm::vec2 Boundary(const glm::vec2& hub, float degrees) {
    const glm::vec2 d(std::cos(degrees / kDegrees), std::sin(degrees / kDegrees));
    // The ray leaves through the side it reaches first, so the smallest distance wins. From (0.5,
    // 0.5) at 0 degrees the right side is 0.5 away and the y axis is skipped, which gives (1,
    // 0.5).
    float t = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 2; ++axis) {
        float along = 0.0f;
        if (d[axis] > 1e-6f) {
            along = (1.0f - hub[axis]) / d[axis];
        } else if (d[axis] < -1e-6f) {
            along = -hub[axis] / d[axis];
        } else {
            continue;
        }
        // A hub on an edge has no room outwards along that edge's normal.
        if (along > 1e-6f) {
            t = std::min(t, along);
        }
    }
    if (!std::isfinite(t)) {
        // No side lies ahead, as when a ray from a corner points out of the square.
        return hub;
    }
    return glm::clamp(hub + d * t, glm::vec2(0.0f), glm::vec2(1.0f));
}

struct Sweep {
    glm::vec2 Hub;
    float Start; // degrees, counter-clockwise from +x
    float Span;  // degrees the full fill covers
    float Sign;  // +1 counter-clockwise, -1 clockwise
};

Sweep RadialSweep(Image::FillMethod method, int origin, bool clockwise) {
    const float sign = clockwise ? -1.0f : 1.0f;
    // Brings negative origins into 0..3 as well: -1 % 4 is -1, and (-1 + 4) % 4 is 3.
    origin = ((origin % 4) + 4) % 4;
    switch (method) {
    case Image::FillMethod::Radial90: {
        // Bottom-left, top-left, top-right, bottom-right corners; the quarter between the corner's two edges.
        static constexpr glm::vec2 kHubs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static constexpr float kLow[4] = {0.0f, 270.0f, 180.0f, 90.0f};
        // A clockwise sweep starts at the other end of the same quarter: from the bottom left it
        // runs 90 down to 0 instead of 0 up to 90.
        return {kHubs[origin], clockwise ? kLow[origin] + 90.0f : kLow[origin], 90.0f, sign};
    }
    case Image::FillMethod::Radial180: {
        // Bottom, left, top, right edge middles; the half turned into the rectangle.
        static constexpr glm::vec2 kHubs[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static constexpr float kLow[4] = {0.0f, 270.0f, 180.0f, 90.0f};
        return {kHubs[origin], clockwise ? kLow[origin] + 180.0f : kLow[origin], 180.0f, sign};
    }
    default: {
        // Starting downwards, rightwards, upwards or leftwards from the centre.
        static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
        return {{0.5f, 0.5f}, kStart[origin], 360.0f, sign};
    }
    }
}

bool IsRadial(Image::FillMethod method) {
    return method == Image::FillMethod::Radial90 || method == Image::FillMethod::Radial180 ||
           method == Image::FillMethod::Radial360;
}

// The visible part of the unit square as a fan (hub first).
std::vector<glm::vec2> UnitShape(const Image& image) {
    // A simple image ignores the fill amount, so one left at 0 still shows whole.
    const float amount = image.Type() == Image::ImageType::Filled ? image.FillAmount() : 1.0f;
    if (amount <= 0.0f) {
        return {};
    }
    // A rectangle is its own fan from a corner: four points let the front-end draw it as one upright picture.
    auto box = [](glm::vec2 low, glm::vec2 high) {
        return std::vector<glm::vec2>{low, {high.x, low.y}, high, {low.x, high.y}};
    };
    if (image.Type() == Image::ImageType::Simple) {
        return box({0, 0}, {1, 1});
    }
    const bool second = image.GetFillOrigin() % 2 == 1;
    switch (image.GetFillMethod()) {
    case Image::FillMethod::Horizontal:
        return second ? box({1.0f - amount, 0.0f}, {1.0f, 1.0f}) : box({0.0f, 0.0f}, {amount, 1.0f});
    case Image::FillMethod::Vertical:
        return second ? box({0.0f, 1.0f - amount}, {1.0f, 1.0f}) : box({0.0f, 0.0f}, {1.0f, amount});
    default:
        break;
    }
    const Sweep sweep = RadialSweep(image.GetFillMethod(), image.GetFillOrigin(), image.FillClockwise());
    const float covered = sweep.Span * amount;
    std::vector<std::pair<float, glm::vec2>> outline;
    // The outline pairs each point with its angle from the start. For Radial360 from the bottom,
    // clockwise at 0.25, it becomes (0.5, 0), the corner (0, 0) at 45 degrees and the end (0,
    // 0.5): the lower left quarter.
    outline.emplace_back(0.0f, Boundary(sweep.Hub, sweep.Start));
    static constexpr glm::vec2 kCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const glm::vec2& corner : kCorners) {
        const glm::vec2 to = corner - sweep.Hub;
        // A hub on a corner has no direction to that corner, so its angle would mean nothing.
        if (glm::dot(to, to) < 1e-12f) {
            continue;
        }
        const float angle = std::atan2(to.y, to.x) * kDegrees;
        const float along = Wrap((angle - sweep.Start) * sweep.Sign);
        // The two ends are added separately; the margins keep a corner lying on an end from
        // appearing twice.
        if (along > 1e-4f && along < covered - 1e-4f) {
            outline.emplace_back(along, corner);
        }
    }
    // The corners were tested in a fixed order, but a fan needs its outline in sweep order.
    std::sort(outline.begin(), outline.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    outline.emplace_back(covered, Boundary(sweep.Hub, sweep.Start + sweep.Sign * covered));
    std::vector<glm::vec2> fan{sweep.Hub};
    for (const auto& [along, point] : outline) {
        fan.push_back(point);
    }
    return fan;
}

} // namespace

const std::shared_ptr<const Sprite>& Image::ActiveSprite() const {
    return m_OverrideSprite != nullptr ? m_OverrideSprite : m_Sprite;
}

void Image::SetFillAmount(float amount) {
    m_FillAmount = Maths::Clamp01(amount);
}

std::vector<glm::vec2> Image::FillShape() const {
    const RectTransform* rect = GetGameObject() != nullptr ? GetGameObject()->GetRectTransform() : nullptr;
    const Rect area = rect != nullptr ? rect->GetRect() : Rect{};
    std::vector<glm::vec2> shape = UnitShape(*this);
    for (glm::vec2& point : shape) {
        // Angles are measured in the unit square before this scaling, so in a wide rectangle a 45
        // degree cut from a corner still runs to the opposite corner.
        point = area.Min() + point * area.Size();
    }
    return shape;
}

bool Image::IsFilledAt(const glm::vec2& local) const {
    const RectTransform* rect = GetGameObject() != nullptr ? GetGameObject()->GetRectTransform() : nullptr;
    if (rect == nullptr) {
        return false;
    }
    const Rect area = rect->GetRect();
    // The size checks also keep the division below from dividing by zero.
    if (!area.Contains(local) || area.Width <= 0.0f || area.Height <= 0.0f) {
        return false;
    }
    const glm::vec2 unit = (local - area.Min()) / area.Size();
    if (m_Type == ImageType::Simple) {
        return true;
    }
    const bool second = m_FillOrigin % 2 == 1;
    switch (m_FillMethod) {
    case FillMethod::Horizontal:
        return second ? unit.x >= 1.0f - m_FillAmount : unit.x <= m_FillAmount;
    case FillMethod::Vertical:
        return second ? unit.y >= 1.0f - m_FillAmount : unit.y <= m_FillAmount;
    default:
        break;
    }
    // Without this, the hub and the tolerance at the start edge would count as filled at amount 0.
    if (m_FillAmount <= 0.0f) {
        return false;
    }
    const Sweep sweep = RadialSweep(m_FillMethod, m_FillOrigin, m_bFillClockwise);
    const glm::vec2 to = unit - sweep.Hub;
    if (glm::dot(to, to) < 1e-12f) {
        return true;
    }
    const float along = Wrap((std::atan2(to.y, to.x) * kDegrees - sweep.Start) * sweep.Sign);
    // A point on the start edge can round to just before it and wrap to almost 360, past a span of
    // 90 or 180; at a full fill the second test still accepts it.
    return along <= sweep.Span * m_FillAmount + 1e-3f || (m_FillAmount >= 1.0f && IsRadial(m_FillMethod));
}

} // namespace rb::engine
