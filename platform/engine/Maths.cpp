/*
 * Scalar, vector and rotation helpers that keep no state; SmoothDamp's velocity lives with the
 * caller. Public angles are in degrees and become radians only around the trigonometric and glm
 * calls. Euler and ToEuler share one rotation order and must change together, as must the two
 * SmoothDamp overloads, which take the same spring step.
 */
#include "engine/Maths.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace rb::engine {

namespace {

float Radians(float degrees) {
    return degrees * Maths::Pi / 180.0f;
}
float Degrees(float radians) {
    return radians * 180.0f / Maths::Pi;
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below, while 725 gives 5.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // Rounding can leave 360 itself; 359.99999 reads better as 0 too.
    return wrapped >= 359.9999f ? 0.0f : wrapped;
}

// The spring's exact decay e^-x, approximated by a polynomial that is accurate for the x of a frame.
float SpringDecay(float x) {
    // At x = 0.5 this gives 0.6063 against an exact 0.6065. For x of 0 or more the divisor is at
    // least 1, so the spring cannot gain energy here.
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

} // namespace

float Maths::Clamp(float value, float low, float high) {
    // If low is above high, low wins.
    return std::max(low, std::min(high, value));
}

int Maths::Clamp(int value, int low, int high) {
    return std::max(low, std::min(high, value));
}

float Maths::InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero. Reversed ends work: from 10 to 0, the value 4 gives 0.6.
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}

bool Maths::Approximately(float a, float b) {
    // The tolerance grows with the values, about 0.001 at 1000, and the 1e-7 floor takes over near
    // zero.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-7f);
}

float Maths::DeltaAngle(float from, float to) {
    // From 350 to 10 the difference is -340, which becomes 20 below. Exactly opposite angles give
    // 180, not -180.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta <= -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

float Maths::MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::vec3 Maths::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 offset = target - current;
    const float distance = glm::length(offset);
    // The zero test matters for a negative maxDelta, where the division below would otherwise be
    // by zero.
    if (distance <= maxDelta || distance == 0.0f) {
        return target;
    }
    return current + offset / distance * maxDelta;
}

float Maths::Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(b - a);
}

glm::vec3 Maths::Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Color Maths::Lerp(const Color& a, const Color& b, float t) {
    return a + (b - a) * Clamp01(t);
}

float Maths::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Keeps omega finite for a smoothTime of zero or less.
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0.0f) {
        return current;
    }
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega * deltaTime);
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by limiting the distance the spring sees: maxSpeed 10 and smoothTime 0.5 allow
    // 5 units, and goal becomes a point that far away. An infinite maxSpeed changes nothing.
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    // The closed solution of a critically damped spring. From 0 to 10 at rest, with smoothTime 1
    // and deltaTime 0.1, change is -10, temp -2 and decay 0.819, so velocity becomes 3.28 and the
    // result 0.17.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float result = goal + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.0f) == (result > target)) {
        // The two tests agree when a rising value ends above the target, or a falling one at or
        // below it.
        result = target;
        velocity = 0.0f;
    }
    return result;
}

glm::vec3 Maths::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0.0f) {
        return current;
    }
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega * deltaTime);
    glm::vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = glm::length(change);
    if (length > maxChange) {
        // Shortens the whole vector, not each axis, so the direction is kept.
        change = change / length * maxChange;
    }
    const glm::vec3 goal = current - change;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 result = goal + (change + temp) * decay;
    // Positive when the result lies beyond the target as seen from current.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

glm::quat Maths::Euler(const glm::vec3& degrees) {
    const glm::quat yaw = glm::angleAxis(Radians(degrees.y), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat pitch = glm::angleAxis(Radians(degrees.x), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat roll = glm::angleAxis(Radians(degrees.z), glm::vec3(0.0f, 0.0f, 1.0f));
    // The rightmost factor acts first. ToEuler's matrix formulas hold only for this order.
    return yaw * pitch * roll;
}

glm::vec3 Maths::ToEuler(const glm::quat& rotation) {
    // For R = Ry * Rx * Rz: R[1][2] = -sin(x), R[0][2] / R[2][2] give y, R[1][0] / R[1][1] give z (row, column;
    // glm indexes column first).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Rounding can push the entry just past 1, where asin would return NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Beyond about 89.7 degrees of pitch, the atan2 arguments here shrink towards zero and the
    // angles turn to noise.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(Degrees(x)), Wrap360(Degrees(y)), Wrap360(Degrees(z))};
}

glm::quat Maths::AngleAxis(float degrees, const glm::vec3& axis) {
    // The axis may have any length but zero.
    return glm::angleAxis(Radians(degrees), glm::normalize(axis));
}

glm::quat Maths::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 z = forward / length;
    // Up cross forward points right: (0,1,0) and (0,0,1) give (1,0,0). Swapping them would mirror
    // the basis.
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Forward along up: any right angle will do; take one that is stable.
        x = glm::cross(std::abs(z.z) < 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f), z);
    }
    x = glm::normalize(x);
    // Rebuilt from the other two axes, so `up` need be neither unit length nor perpendicular to
    // forward.
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Maths::Angle(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negative are the same rotation, hence the abs; the min keeps acos in
    // range after rounding.
    const float dot = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // The dot product is the cosine of half the angle: 0.7071 gives 45, doubled to 90. Results lie
    // between 0 and 180.
    return Degrees(2.0f * std::acos(dot));
}

} // namespace rb::engine
