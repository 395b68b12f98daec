#pragma once

#include "engine/ui/Graphic.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace rb::engine {

class Sprite;

// A sprite (or a plain colour without one) drawn over the rectangle. A filled image shows only part of
// itself: a bar along an axis, or a pie slice swept around a corner, an edge middle or the centre.
class Image : public Graphic {
public:
    enum class ImageType { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Where the fill starts. Horizontal: Left, Right. Vertical: Bottom, Top. Radial90 corners and Radial180
    // edges: BottomLeft/Bottom, TopLeft/Left, TopRight/Top, BottomRight/Right. Radial360 start directions:
    // Bottom, Right, Top, Left.
    enum FillOrigin : int { OriginFirst = 0, OriginSecond = 1, OriginThird = 2, OriginFourth = 3 };

    const std::shared_ptr<const Sprite>& GetSprite() const { return m_Sprite; }
    void SetSprite(std::shared_ptr<const Sprite> sprite) { m_Sprite = std::move(sprite); }
    const std::shared_ptr<const Sprite>& OverrideSprite() const { return m_OverrideSprite; }
    void SetOverrideSprite(std::shared_ptr<const Sprite> sprite) { m_OverrideSprite = std::move(sprite); }
    // What is drawn: the override sprite when set, else the sprite (null draws the plain colour).
    const std::shared_ptr<const Sprite>& ActiveSprite() const;

    ImageType Type() const { return m_Type; }
    void SetType(ImageType type) { m_Type = type; }
    FillMethod GetFillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    int GetFillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    float FillAmount() const { return m_FillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool FillClockwise() const { return m_bFillClockwise; }
    void SetFillClockwise(bool clockwise) { m_bFillClockwise = clockwise; }
    bool PreserveRatio() const { return m_bPreserveRatio; }
    void SetPreserveRatio(bool value) { m_bPreserveRatio = value; }

    // The visible part as a triangle fan in the object's own space: the first point is the hub, the rest run
    // along the outline (at least two). Empty when nothing is visible. A rectangle (a simple image, a bar
    // fill) is its four corners.
    std::vector<glm::vec2> FillShape() const;
    // Whether a point of the object's own space is inside the visible part.
    bool IsFilledAt(const glm::vec2& local) const;

private:
    std::shared_ptr<const Sprite> m_Sprite;
    std::shared_ptr<const Sprite> m_OverrideSprite;
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    float m_FillAmount = 1.0f;
    bool m_bFillClockwise = true;
    bool m_bPreserveRatio = false;
};

} // namespace rb::engine
