#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "common.pb.h"

namespace rb {

// Conversions between protocol vectors and engine vectors.
class MsgHelper {
public:
    // The board is flat: a protocol 2D position is (X, Z) on the ground.
    static glm::vec2 ToVector2(const ptm::PVector2& pos) { return {pos.x(), pos.z()}; }
    static glm::vec3 ToVector3(const ptm::PVector3& data) { return {data.x(), data.y(), data.z()}; }
    static ptm::PVector3 ToMsgVector3(const glm::vec3& vector) {
        ptm::PVector3 msg;
        msg.set_x(vector.x);
        msg.set_y(vector.y);
        msg.set_z(vector.z);
        return msg;
    }
};

} // namespace rb
