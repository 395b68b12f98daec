#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace rb {

// Pawns standing on one node fan out round it, so that each figure and each name can be seen: only the figure
// and its name plate move, the pawn itself stays on the node's stand point.
class PawnFan {
public:
    // How far apart the names of neighbours on a node stand, in world units upwards.
    static constexpr float NameRowHeight = 0.42f;

    // Offsets on the board plane (x, z) for `count` figures on a node: one stands in the middle, more stand
    // evenly round a circle that widens with their number.
    static std::vector<glm::vec2> Offsets(int count);
    // Gives every pawn standing on the node its place in the fan.
    static void Spread(int node);
};

} // namespace rb
