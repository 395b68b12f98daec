/*
 * Checks how cameras map between world, screen and viewport, and how a ray from a screen point
 * meets box colliders. The fixture fixes the screen at 800 x 600, and the expected pixels depend
 * on that size. Screen points count from the bottom left and carry the depth along the view
 * direction in z, which is what makes the way back to the world possible.
 */
#include "FxTestSupport.h"

#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"

using namespace rb::engine;

namespace {

class CameraTest : public rb::engine::testing::FxScreenTest {
protected:
    Camera* MakeCamera(const glm::vec3& position, const glm::vec3& euler, float fov) {
        GameObject* object = GameObject::Create("Camera");
        object->GetTransform()->SetPosition(position);
        object->GetTransform()->SetEulerAngles(euler);
        auto* camera = object->AddComponent<Camera>();
        camera->SetFieldOfView(fov);
        return camera;
    }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    // 90 degrees vertically on 800 x 600: at depth 10 the view spans y -10..10 and x -13.33..13.33.
    Camera* ahead = MakeCamera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 90.0f);
    ExpectNear(ahead->WorldToScreenPoint({0.0f, 0.0f, 10.0f}), {400.0f, 300.0f, 10.0f});
    ExpectNear(ahead->WorldToScreenPoint({0.0f, 10.0f, 10.0f}), {400.0f, 600.0f, 10.0f});
    // At this depth half the view is 13.33 wide and 10 high, so x is 10 / 13.33 = 0.75 and y is
    // -0.5. On screen that gives 400 x 1.75 = 700 and 300 x 0.5 = 150.
    ExpectNear(ahead->WorldToScreenPoint({10.0f, -5.0f, 10.0f}), {700.0f, 150.0f, 10.0f});
    ExpectNear(ahead->WorldToViewportPoint({0.0f, 0.0f, 4.0f}), {0.5f, 0.5f, 4.0f});

    // Looking straight down from 10 up (pitch 90): world +z is the top of the screen, +x the right.
    Camera* down = MakeCamera({0.0f, 10.0f, 0.0f}, {90.0f, 0.0f, 0.0f}, 90.0f);
    ExpectNear(down->WorldToScreenPoint({0.0f, 0.0f, 0.0f}), {400.0f, 300.0f, 10.0f});
    ExpectNear(down->WorldToScreenPoint({0.0f, 0.0f, 5.0f}), {400.0f, 450.0f, 10.0f});
    ExpectNear(down->WorldToScreenPoint({-10.0f, 0.0f, 0.0f}), {100.0f, 300.0f, 10.0f});

    // Yawed 90 degrees: forward is +x.
    Camera* east = MakeCamera({1.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, 60.0f);
    // Depth is measured from the camera and not from the origin: 6 - 1 = 5.
    ExpectNear(east->WorldToScreenPoint({6.0f, 0.0f, 0.0f}), {400.0f, 300.0f, 5.0f});
    // Behind the camera: negative depth.
    EXPECT_LT(east->WorldToScreenPoint({-6.0f, 0.0f, 0.0f}).z, 0.0f);
}

TEST_F(CameraTest, ScreenPointsGoBackToTheWorldAndRaysHitColliders) {
    Camera* camera = MakeCamera({2.0f, 30.0f, -14.0f}, {65.0f, 0.0f, 0.0f}, 60.0f);
    const glm::vec3 world(3.0f, 0.5f, 1.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // The screen point still holds its depth in z; without it the pixel would stand for a whole
    // line of world points.
    ExpectNear(camera->ScreenToWorldPoint(screen), world);

    GameObject* box = GameObject::Create("Box");
    box->GetTransform()->SetPosition(world);
    box->AddComponent<BoxCollider>()->SetSize({2.0f, 1.0f, 2.0f});
    float distance = 0.0f;
    const Ray ray = camera->ScreenPointToRay(screen);
    EXPECT_EQ(BoxCollider::RaycastAll(ray, 100.0f, &distance), box->GetComponent<BoxCollider>());
    // The ray is aimed at the box's centre but enters through its surface, so the hit has to be
    // nearer than the centre.
    EXPECT_LT(distance, glm::length(world - camera->GetTransform()->Position()));
    EXPECT_EQ(BoxCollider::RaycastAll(camera->ScreenPointToRay({0.0f, 0.0f, 0.0f}), 100.0f), nullptr);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithScreenPointsAndMainNeedsTheTag) {
    Camera* camera = MakeCamera({0.0f, 5.0f, -10.0f}, {20.0f, 10.0f, 0.0f}, 45.0f);
    const glm::vec3 world(1.0f, 2.0f, 3.0f);
    // The world point goes into camera space first and is then projected. Dividing by w gives
    // -1..1 on both axes, which the checks below scale by half the screen, 400 and 300; w itself
    // is the depth.
    const glm::vec4 clip = camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    EXPECT_NEAR((clip.x / clip.w + 1.0f) * 400.0f, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1.0f) * 300.0f, screen.y, 1e-2f);
    EXPECT_NEAR(clip.w, screen.z, 1e-3f);

    // A camera counts as the main one only while it carries the tag and is enabled, so the same
    // camera is checked before tagging, after it and once disabled.
    EXPECT_EQ(Camera::Main(), nullptr);
    camera->GetGameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

} // namespace
