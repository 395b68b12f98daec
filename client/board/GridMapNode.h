#pragma once

#include <cstdint>
#include <vector>

#include "common.pb.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace rb {

// One node of the board. X and Y are the world x and z of the stand point; the board is flat at height 0.
struct GridMapNode {
    std::int32_t ID = 0;
    float X = 0;
    float Y = 0;
    ptm::EMapNode Type = ptm::None;
    std::vector<ptm::ENodeEvent> Events;
    float Price = 0;
    float Rent = 0;
    std::int32_t Time1 = 0;
    std::int32_t Time2 = 0;
    float Money1 = 0;
    float Money2 = 0;
    bool NeedSyncStatus = false;
    // The object carrying the marker (the node's building model); empty for a node without a marker.
    engine::Ref<engine::GameObject> Object;
};

} // namespace rb
