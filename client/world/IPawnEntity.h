#pragma once

#include "game.pb.h"

namespace rb {

// How the area-of-interest manager hands a movement update to a pawn.
class IPawnEntity {
public:
    virtual ~IPawnEntity() = default;
    virtual void UpdateProxyMoveData(const ptm::MoveUpdate& data) = 0;
};

} // namespace rb
