#pragma once

#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace rb {

class PawnEntity;

// Pawns standing on one node fan out round it, so that each figure and each name can be seen: only the figure
// and its name plate move, the pawn itself stays on the node's stand point.
class PawnFan {
public:
    // How far apart the names of neighbours on a node stand, in world units upwards.
    static constexpr float NameRowHeight = 0.42f;

    // Offsets on the board plane (x, z) for `count` figures on a node: one stands in the middle, more stand
    // evenly round a circle that widens with their number.
    static std::vector<glm::vec2> Offsets(int count);
    // The pawn leaves the node it stood on (-1: none) for `to` (-1: none); both nodes' fans are laid out again.
    static void Move(PawnEntity& pawn, int from, int to);

private:
    // Gives every pawn standing on the node its place in the fan.
    static void Spread(int node);

    // Who stands where: kept as pawns come and go, so a landing looks at its node only, not at every pawn.
    inline static std::unordered_map<int, std::vector<PawnEntity*>> s_Standing;
};

} // namespace rb
