#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <limits>

namespace rb::engine {

// Red, green, blue, alpha in 0..1.
using Color = glm::vec4;

// Scalar and vector helpers in the engine's conventions (y up, z forward, x right, angles in degrees).
class Maths {
public:
    static constexpr float Pi = 3.14159265358979f;

    static float Clamp(float value, float low, float high);
    static int Clamp(int value, int low, int high);
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float value);
    static bool Approximately(float a, float b);
    // The shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float from, float to);

    // Moves at most `maxDelta` towards the target without passing it.
    static float MoveTowards(float current, float target, float maxDelta);
    static glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);
    static float Distance(const glm::vec3& a, const glm::vec3& b);
    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
    static Color Lerp(const Color& a, const Color& b, float t);

    // A critically damped spring step: approaches `target` in about `smoothTime` seconds without overshoot,
    // carrying `velocity` from call to call.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                            float maxSpeed = std::numeric_limits<float>::infinity());
    static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                float smoothTime, float deltaTime,
                                float maxSpeed = std::numeric_limits<float>::infinity());

    // Euler degrees (pitch x, yaw y, roll z; applied roll, pitch, yaw) to a rotation and back; the angles
    // come back in [0, 360).
    static glm::quat Euler(const glm::vec3& degrees);
    static glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
    static glm::vec3 ToEuler(const glm::quat& rotation);
    static glm::quat AngleAxis(float degrees, const glm::vec3& axis);
    // The rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0.0f, 1.0f, 0.0f});
    // Angle in degrees between two rotations.
    static float Angle(const glm::quat& a, const glm::quat& b);
};

} // namespace rb::engine
