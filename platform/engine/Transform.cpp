/*
 * Implements the transform hierarchy. Only local poses are stored; world poses are computed on
 * request by walking up through the parents, so there is no cache to invalidate. World setters go
 * the other way and convert a world value into the parent's space before storing it. SetParent and
 * Unlink keep both ends of a link in step and count the change in World's HierarchyChanges.
 * SetParent then refreshes the object's flags and lets World make the callbacks that follow from
 * the new place.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Maths.h"
#include "engine/World.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>

namespace rb::engine {

namespace {

// Divides per axis and yields 0 where the divisor is practically zero, so a flattened parent gives
// no infinity or NaN: (2, 3, 4) by (2, 0, 4) is (1, 0, 1).
glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 result;
    for (int i = 0; i < 3; ++i) {
        result[i] = std::abs(b[i]) > 1e-12f ? a[i] / b[i] : 0.0f;
    }
    return result;
}

} // namespace

// m_Parent and m_Children keep their empty defaults; copied, they would make two transforms claim
// the same children.
Transform::Transform(const Transform& other)
    : Component(other), m_LocalPosition(other.m_LocalPosition), m_LocalRotation(other.m_LocalRotation),
      m_LocalScale(other.m_LocalScale) {}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) {
        return;
    }
    // Such a link would close a loop, and the walks up the parents in Root, IsChildOf and Rotation
    // would never end.
    if (parent != nullptr && (parent == this || parent->IsChildOf(this))) {
        Log::Error("SetParent: " + Name() + " cannot become a child of its own descendant");
        return;
    }
    // The world pose has to be read while the old parent is still linked; after Unlink the same
    // calls give other values.
    const glm::vec3 position = Position();
    const glm::quat rotation = Rotation();
    const glm::vec3 scale = LossyScale();
    GameObject* object = GetGameObject();
    if (parent == nullptr) {
        // A new root stays in the scene it was in.
        object->m_SceneHandle = object->SceneHandle();
    }
    Unlink();
    if (parent != nullptr) {
        m_Parent = parent;
        parent->m_Children.push_back(this);
        ++World::Get().HierarchyChanges;
    }
    // Position and rotation are converted against the new parent, and the scale is divided by its
    // world scale: world scale 2 under a parent of 4 becomes local 0.5.
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        m_LocalScale = m_Parent != nullptr ? SafeDivide(scale, m_Parent->LossyScale()) : scale;
    }
    // Flags first, then Sync, which decides from them whether components in the subtree need
    // Awake, OnEnable or OnDisable.
    object->RefreshHierarchyFlags();
    World::Get().Sync(*object);
}

// The stored local pose is untouched, so from here on it reads as a world pose.
void Transform::Unlink() {
    if (m_Parent != nullptr) {
        std::erase(m_Parent->m_Children, this);
        m_Parent = nullptr;
        ++World::Get().HierarchyChanges;
    }
}

Transform* Transform::Root() {
    Transform* at = this;
    while (at->m_Parent != nullptr) {
        at = at->m_Parent;
    }
    return at;
}

// The walk begins at this transform, so it counts as a child of itself. A null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* at = this; at != nullptr; at = at->m_Parent) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        Log::Error("GetChild: index " + std::to_string(index) + " out of range on " + Name());
        return nullptr;
    }
    return m_Children[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (m_Parent == nullptr) {
        return 0;
    }
    const auto& siblings = m_Parent->m_Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (m_Parent == nullptr) {
        return;
    }
    auto& siblings = m_Parent->m_Children;
    // Taken out first, so the index refers to the list without this transform. In A, B, C, moving
    // A to 1 gives B, A, C; moving it to 9 clamps to 2 and gives B, C, A.
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    ++World::Get().HierarchyChanges;
}

void Transform::SetAsLastSibling() {
    if (m_Parent != nullptr) {
        SetSiblingIndex(static_cast<int>(m_Parent->m_Children.size()));
    }
}

// Takes one name at a time off the front and follows the first child that bears it, without going
// back: if two children are called A and only the second holds B, A/B is not found. An empty path
// gives null, not this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const auto& children = at->m_Children;
        auto it = std::find_if(children.begin(), children.end(),
                               [&](const Transform* child) { return child->Name() == name; });
        if (it == children.end()) {
            return nullptr;
        }
        at = *it;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

glm::vec3 Transform::LocalEulerAngles() const {
    return Maths::ToEuler(m_LocalRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    m_LocalRotation = Maths::Euler(degrees);
}

glm::vec3 Transform::Position() const {
    return m_Parent != nullptr ? glm::vec3(m_Parent->LocalToWorldMatrix() * glm::vec4(m_LocalPosition, 1.0f))
                               : m_LocalPosition;
}

void Transform::SetPosition(const glm::vec3& position) {
    m_LocalPosition =
        m_Parent != nullptr ? glm::vec3(m_Parent->WorldToLocalMatrix() * glm::vec4(position, 1.0f)) : position;
}

// Normalised at each level with a parent, so rounding does not build up along a deep chain.
glm::quat Transform::Rotation() const {
    return m_Parent != nullptr ? glm::normalize(m_Parent->Rotation() * m_LocalRotation) : m_LocalRotation;
}

// World is parent times local, so local is the inverse of the parent's rotation times world.
void Transform::SetRotation(const glm::quat& rotation) {
    m_LocalRotation = glm::normalize(m_Parent != nullptr ? glm::inverse(m_Parent->Rotation()) * rotation : rotation);
}

glm::vec3 Transform::EulerAngles() const {
    return Maths::ToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(Maths::Euler(degrees));
}

glm::vec3 Transform::LossyScale() const {
    return m_Parent != nullptr ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale;
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - Position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
    // was.
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    SetRotation(Maths::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) {
    LookAt(target.Position(), worldUp);
}

void Transform::Translate(const glm::vec3& offset, bool worldSpace) {
    // A local offset is turned but not scaled: at a yaw of 90 degrees, (0, 0, 1) moves the object
    // along +x.
    SetPosition(Position() + (worldSpace ? offset : Rotation() * offset));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    const glm::quat delta = Maths::Euler(eulerDegrees);
    // The right-hand factor of a quaternion product applies first, so a delta on the left turns
    // about the world's axes and one on the right about the object's own.
    if (worldSpace) {
        SetRotation(delta * Rotation());
    } else {
        m_LocalRotation = glm::normalize(m_LocalRotation * delta);
    }
}

glm::mat4 Transform::LocalMatrix() const {
    // Translation * rotation * scale written out: the two full products it replaces only multiplied by ones
    // and zeros, so the result is the same, for a tenth of the work on every world position asked for.
    glm::mat4 matrix = glm::mat4_cast(m_LocalRotation);
    // The first three columns are the rotated axes, so scaling whole columns equals rotation *
    // scale.
    matrix[0] *= m_LocalScale.x;
    matrix[1] *= m_LocalScale.y;
    matrix[2] *= m_LocalScale.z;
    matrix[3] = glm::vec4(m_LocalPosition, 1.0f);
    return matrix;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return m_Parent != nullptr ? m_Parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

// Needs a non-zero scale on each axis all the way up; a matrix flattened along an axis has no
// inverse.
glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

// Uses the rotation alone, so neither position nor scale has an effect and the length is kept.
glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const {
    return Rotation() * direction;
}

} // namespace rb::engine
