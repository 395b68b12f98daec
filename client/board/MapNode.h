#pragma once

#include <cstdint>
#include <vector>

#include "common.pb.h"
#include "engine/Behaviour.h"

namespace rb {

// The designer's marker on a node's model: what kind of node it is and the values the server's copy of the
// board gives it. The client reads only Type and Price; the rest travels with the node.
class MapNode : public engine::Behaviour {
public:
    float Price = 0;
    float Rent = 0;
    ptm::EMapNode Type = ptm::None;
    std::vector<ptm::ENodeEvent> Events;
    std::int32_t Time1 = 0;
    std::int32_t Time2 = 0;
    float Money1 = 0;
    float Money2 = 0;
    bool NeedSyncStatus = false;

    // The board reads Type, not this.
    virtual ptm::EMapNode GetNodeType() const { return ptm::None; }
};

} // namespace rb
