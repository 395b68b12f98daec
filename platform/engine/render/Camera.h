#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "engine/physics/Ray.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace rb::engine {

// A perspective (or orthographic) view through the object's transform: looks along its forward (+z), up is
// its up. Screen points are pixels of Screen with the origin at the bottom left and y up; their z is the
// distance in front of the camera along its forward.
class Camera : public Behaviour {
public:
    // Vertical field of view in degrees.
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float NearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float distance) { m_Near = distance; }
    float FarClipPlane() const { return m_Far; }
    void SetFarClipPlane(float distance) { m_Far = distance; }
    bool Orthographic() const { return m_bOrthographic; }
    void SetOrthographic(bool orthographic) { m_bOrthographic = orthographic; }
    // Half the view's height in world units, for orthographic cameras.
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) { m_OrthographicSize = size; }
    // Cameras draw in rising depth order.
    float Depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    Color BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(const Color& color) { m_Background = color; }

    // The target size: the screen's.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World to camera space (x right, y up, z forward; scale of the transform ignored).
    glm::mat4 WorldToCameraMatrix() const;
    // Camera space to clip space: after the divide by w, x and y run -1..1 across the view and z -1..1
    // between the near and far planes; w is the depth in front of the camera.
    glm::mat4 ProjectionMatrix() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The same in fractions of the view (0..1 from the bottom left).
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // The world point `screen.z` in front of the camera under the screen point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    // The first enabled camera on an active object tagged "MainCamera", else null.
    static Camera* Main();
    // Every enabled camera on an active object, by depth (then creation).
    static std::vector<Camera*> AllCameras();

private:
    friend void RegisterRenderComponents();
    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    bool m_bOrthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    Color m_Background{0.19f, 0.30f, 0.47f, 1.0f};
};

} // namespace rb::engine
