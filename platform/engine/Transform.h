#pragma once

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace rb::engine {

// Position, rotation and scale of an object relative to its parent, and the hierarchy itself. Axes: y up,
// z forward, x right; a yaw of +90 degrees turns forward from +z to +x. Euler angles are degrees applied
// roll (z), then pitch (x), then yaw (y).
class Transform : public Component {
public:
    Transform() = default;
    // Copies the local pose only; a clone is linked into its hierarchy separately.
    Transform(const Transform& other);
    Transform& operator=(const Transform&) = delete;
    ~Transform() override = default;

    Transform* Parent() const { return m_Parent; }
    // Keeps the world pose by default; with worldPositionStays = false the local pose is kept instead.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;

    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_Children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or a path of names ("A/B/C") below this transform; inactive children count.
    Transform* Find(std::string_view path) const;

    glm::vec3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const glm::vec3& position) { m_LocalPosition = position; }
    glm::quat LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const glm::quat& rotation) { m_LocalRotation = glm::normalize(rotation); }
    glm::vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const glm::vec3& scale) { m_LocalScale = scale; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // World scale, ignoring skew from rotated non-uniform parents.
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    // Turns forward towards the point, with up as close to `worldUp` as the direction allows.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void LookAt(const Transform& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});
    void Translate(const glm::vec3& offset, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;

private:
    friend class World;
    friend class GameObject;
    void Unlink();

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
};

} // namespace rb::engine
