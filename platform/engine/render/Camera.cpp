/*
 * Converts points between world, viewport and screen, and picks cameras. World points pass through
 * the view matrix, the projection and the divide by w; the way back is worked out from the field
 * of view or orthographic size rather than by inverting the projection. The two directions must
 * therefore be changed together, or a point would no longer return to where it started.
 */
#include "engine/render/Camera.h"

#include "engine/LiveComponents.h"
#include "engine/Transform.h"
#include "engine/input/Screen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace rb::engine {

namespace {

// Keeps the divide finite for points in the camera's own plane.
constexpr float kMinDepth = 1e-6f;

} // namespace

int Camera::PixelWidth() const {
    return Screen::Width();
}

int Camera::PixelHeight() const {
    return Screen::Height();
}

float Camera::Aspect() const {
    const int height = PixelHeight();
    return height > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(height) : 1.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform* transform = GetTransform();
    // With scale left out the pose is rigid, so depths in camera space are world distances.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform->Position()) * glm::toMat4(transform->Rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float near = m_Near;
    const float far = m_Far;
    glm::mat4 m(0.0f);
    // Columns of glm: m[column][row].
    if (m_bOrthographic) {
        // With size 5 and aspect 2, x = 10 and y = 5 both land on 1, the edge of the view.
        m[0][0] = 1.0f / (m_OrthographicSize * Aspect());
        m[1][1] = 1.0f / m_OrthographicSize;
        m[2][2] = 2.0f / (far - near);
        m[3][2] = -(far + near) / (far - near);
        m[3][3] = 1.0f;
        return m;
    }
    const float f = 1.0f / std::tan(glm::radians(m_FieldOfView) / 2.0f);
    m[0][0] = f / Aspect();
    m[1][1] = f;
    // For near 1 and far 3 these two terms are 2 and -3: depth 1 gives -1 / 1 = -1, and depth 3
    // gives 3 / 3 = 1.
    m[2][2] = (far + near) / (far - near);
    m[3][2] = -2.0f * far * near / (far - near);
    m[2][3] = 1.0f;
    return m;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 local = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * local;
    float w = m_bOrthographic ? 1.0f : clip.w;
    if (std::abs(w) < kMinDepth) {
        w = w < 0.0f ? -kMinDepth : kMinDepth;
    }
    // Returns the camera-space depth, not the clip depth, so a screen point can go straight back
    // into ScreenToWorldPoint. It is negative behind the camera.
    return {(clip.x / w + 1.0f) / 2.0f, (clip.y / w + 1.0f) / 2.0f, local.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 viewport = WorldToViewportPoint(world);
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const float width = static_cast<float>(std::max(1, PixelWidth()));
    const float height = static_cast<float>(std::max(1, PixelHeight()));
    // Maps pixels to -1..1 across the view: x = 960 on a width of 1280 gives 0.5.
    const float ndcX = screen.x / width * 2.0f - 1.0f;
    const float ndcY = screen.y / height * 2.0f - 1.0f;
    float halfHeight = m_OrthographicSize;
    if (!m_bOrthographic) {
        // The view widens with depth: at 90 degrees and depth 10 the half height is 10. At depth 0
        // every screen point falls on the camera's position.
        halfHeight = screen.z * std::tan(glm::radians(m_FieldOfView) / 2.0f);
    }
    const glm::vec3 local(ndcX * halfHeight * Aspect(), ndcY * halfHeight, screen.z);
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(local, 1.0f));
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    const glm::vec3 start = ScreenToWorldPoint({screen.x, screen.y, m_Near});
    // A second point one unit deeper gives the direction for both projections: rays spread out in
    // perspective and run parallel in orthographic. It also works with a near distance of 0, where
    // the first point is the camera itself.
    const glm::vec3 further = ScreenToWorldPoint({screen.x, screen.y, m_Near + 1.0f});
    return Ray{start, glm::normalize(further - start)};
}

std::vector<Camera*> Camera::AllCameras() {
    auto cameras = LiveComponents<Camera>();
    // The sort must be stable so that cameras of equal depth keep their creation order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->m_Depth < b->m_Depth; });
    return cameras;
}

Camera* Camera::Main() {
    // Depth has no say here: the first tagged camera in the list's order wins.
    for (Camera* camera : LiveComponents<Camera>()) {
        if (camera->CompareTag("MainCamera")) {
            return camera;
        }
    }
    return nullptr;
}

} // namespace rb::engine
