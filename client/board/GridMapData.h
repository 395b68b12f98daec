#pragma once

#include <memory>
#include <vector>

#include "board/GridMapNode.h"

namespace rb {

// The board as read from the scene. Width and Height are not filled by the client.
struct GridMapData {
    float Width = 0;
    float Height = 0;
    // In id order; the board's table holds the same nodes.
    std::vector<std::shared_ptr<GridMapNode>> Nodes;
};

} // namespace rb
