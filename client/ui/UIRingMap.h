#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/Maths.h"

namespace rb::engine {
class Button;
class Image;
class RectTransform;
class Sprite;
class Texture;
} // namespace rb::engine

namespace rb {

// The whole ring at a glance, in a corner of the HUD: a square per node, each owned house in its owner's
// colour (the local player's own ringed in gold), and every pawn in view as a dot in its player's colour, the
// local one larger and ringed in white. A press on it enlarges it over the board; another shrinks it back.
class UIRingMap : public engine::Behaviour {
public:
    static constexpr float LargeScale = 2.4f;

    // Set in the form: the square the ring is drawn in, and the press that enlarges it.
    engine::RectTransform* area = nullptr;
    engine::Button* toggleBtn = nullptr;
    // The round picture of a pawn's dot.
    std::shared_ptr<const engine::Texture> dotTexture;

    void Start() override;
    void LateUpdate() override;

    void OnClickToggle();
    bool Large() const { return m_bLarge; }

    // Where a world point of the board lies in the area, in its local units (origin at its centre).
    glm::vec2 MapPoint(float worldX, float worldZ) const;
    // The dots drawn now: one per shown pawn, the local player's last.
    const std::vector<engine::Image*>& PawnDots() const { return m_PawnDots; }
    // The node squares, by node id.
    const std::map<int, engine::Image*>& NodeSquares() const { return m_Nodes; }

private:
    void BuildNodes();
    void PaintHouses();
    void PlacePawns();
    engine::Image* MakeSquare(const char* name, const glm::vec2& at, float size, const engine::Color& color);

    std::map<int, engine::Image*> m_Nodes;
    std::map<int, engine::Image*> m_OwnRims;
    std::vector<engine::Image*> m_PawnDots;
    std::vector<engine::Image*> m_PawnRims;
    std::shared_ptr<engine::Sprite> m_DotSprite;
    glm::vec2 m_Min{0.0f};
    glm::vec2 m_Max{1.0f};
    float m_Cell = 8.0f;
    std::uint64_t m_HousesSeen = 0;
    bool m_bBuilt = false;
    bool m_bLarge = false;
    glm::vec2 m_SmallPosition{0.0f};
    glm::vec2 m_SmallAnchor{0.0f};
    glm::vec2 m_SmallPivot{0.0f};
};

} // namespace rb
