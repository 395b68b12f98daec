#pragma once

#include "board/MapNode.h"

namespace rb {

// The marker used on houses.
class Build : public MapNode {
public:
    ptm::EMapNode GetNodeType() const override { return ptm::Build; }
};

} // namespace rb
