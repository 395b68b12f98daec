/*
 * Checks the engine's rotation conventions, its transform hierarchy and a set of maths helpers
 * against values worked out by hand. Angles are in degrees, +y is up and an unturned object faces
 * +z. The maths tests call Maths directly, while the transform tests run on the engine fixture
 * because they create objects. Expected child positions are built with Maths::Euler, so if the
 * convention tests fail too, start with those.
 */
#include "EngineFixture.h"

#include "engine/Maths.h"
#include "engine/Transform.h"

#include <glm/gtc/epsilon.hpp>

using namespace rb::engine;

namespace {

using TransformTest = rb::engine::test::EngineTest;

// The tolerance bounds the error on each axis, not the length of the difference. A failed check
// prints both vectors.
testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    if (glm::all(glm::epsilonEqual(actual, expected, tolerance))) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(MathsConventions, EulerAnglesTurnForwardAsTheAxesSay) {
    struct Case {
        glm::vec3 Euler;
        glm::vec3 Forward;
        glm::vec3 Up;
    };
    // Forward and up together fix a rotation, so a wrong roll shows even where forward is right.
    // For {90, 90, 0}, pitch tips forward to -y and up to +z, then yaw leaves -y alone and swings
    // up to +x. In the other order forward would end at +x and up at +z.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},  {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}}, {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}}, // pitch applies before yaw
    };
    for (const auto& c : cases) {
        const glm::quat rotation = Maths::Euler(c.Euler);
        EXPECT_TRUE(Near(rotation * glm::vec3(0, 0, 1), c.Forward)) << "euler " << c.Euler.y;
        EXPECT_TRUE(Near(rotation * glm::vec3(0, 1, 0), c.Up)) << "euler " << c.Euler.y;
    }
}

TEST(MathsConventions, APitchedCameraLooksAheadAndDown) {
    // Pitch 65 at height 30 sees the ground 30 x tan 25 ahead on +z.
    const glm::vec3 camera(0.0f, 30.0f, -30.0f * std::tan(glm::radians(25.0f)));
    const glm::vec3 forward = Maths::Euler(65, 0, 0) * glm::vec3(0, 0, 1);
    // Follows the view ray until it has dropped by the camera's height. Forward is about (0,
    // -0.906, 0.423), so the factor is 30 / 0.906 = 33.1, and 33.1 x 0.423 = 14.0 cancels the
    // camera's z of -14.0.
    const glm::vec3 ground = camera + forward * (camera.y / -forward.y);
    EXPECT_TRUE(Near(ground, {0, 0, 0}, 1e-3f));
}

TEST(MathsConventions, EulerAnglesComeBackFromTheirRotation) {
    // One rotation has several sets of angles, (100, 0, 0) being the same as (80, 180, 180), so a
    // sample has to be in the form that ToEuler returns for a direct comparison to hold.
    for (const glm::vec3& angles : {glm::vec3(0, 0, 0), glm::vec3(10, 20, 30), glm::vec3(350, 270, 5),
                                    glm::vec3(45, 135, 300), glm::vec3(0, 359, 0)}) {
        EXPECT_TRUE(Near(Maths::ToEuler(Maths::Euler(angles)), angles, 1e-2f));
    }
    // At this pitch yaw and roll turn about the same axis, so only their combination is fixed; the
    // test expects both to come back as 0.
    EXPECT_TRUE(Near(Maths::ToEuler(Maths::Euler(-90, 0, 0)), {270, 0, 0}, 1e-2f)) << "angles come back in [0, 360)";
}

TEST_F(TransformTest, LookAtTurnsForwardToTheTargetWithTheGivenUp) {
    auto* pawn = GameObject::Create("Pawn");
    Transform* t = pawn->GetTransform();
    t->SetPosition({1, 0, 1});
    t->LookAt(glm::vec3(5, 0, 1));
    EXPECT_NEAR(t->EulerAngles().y, 90.0f, 1e-3f) << "facing +x is a yaw of 90";
    t->LookAt(glm::vec3(1, 0, -3));
    EXPECT_NEAR(t->EulerAngles().y, 180.0f, 1e-3f);

    // Straight down with +z as up: a top-down camera whose screen top is +z.
    t->LookAt(glm::vec3(1, -10, 1), glm::vec3(0, 0, 1));
    EXPECT_TRUE(Near(t->Forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(t->Up(), {0, 0, 1}));
    EXPECT_TRUE(Near(t->Right(), {1, 0, 0}));

    // Under a turned and moved parent the world forward still points at the target.
    auto* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetPosition({0, 2, 0});
    parent->GetTransform()->SetEulerAngles({0, 45, 0});
    auto* child = GameObject::Create("Child", parent->GetTransform());
    child->GetTransform()->SetLocalPosition({0, 0, 1});
    // The parent's yaw carries the local (0, 0, 1) to about (0.71, 2, 0.71). LookAt must allow for
    // that yaw, or forward would miss the target by 45 degrees.
    const glm::vec3 from = child->GetTransform()->Position();
    child->GetTransform()->LookAt(glm::vec3(10, 2, 0));
    EXPECT_TRUE(Near(child->GetTransform()->Forward(), glm::normalize(glm::vec3(10, 2, 0) - from)));
}

TEST_F(TransformTest, ChildPointsFollowARotatedNonUniformlyScaledParent) {
    struct Case {
        const char* Name;
        glm::vec3 Position;
        glm::vec3 Euler;
        glm::vec3 Scale;
    };
    const Case cases[] = {
        {"moved only", {3, -2, 5}, {0, 0, 0}, {1, 1, 1}},
        {"turned and stretched", {1, 2, 3}, {0, 90, 0}, {2, 1, 3}},
        {"turned on every axis", {-4, 0, 7}, {30, 45, 60}, {0.5f, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Reset();
        Transform* parent = GameObject::Create("Parent")->GetTransform();
        parent->SetPosition(c.Position);
        parent->SetEulerAngles(c.Euler);
        parent->SetLocalScale(c.Scale);
        Transform* child = GameObject::Create("Child", parent)->GetTransform();
        const glm::vec3 local{1, 2, 3};
        child->SetLocalPosition(local);

        // Scale applies first, then rotation, then translation. In the second case (1, 2, 3) is
        // scaled to (2, 2, 9), turned to (9, 2, -2) and moved to (10, 4, 1).
        const glm::vec3 expected = c.Position + Maths::Euler(c.Euler) * (c.Scale * local);
        EXPECT_TRUE(Near(child->Position(), expected));
        EXPECT_TRUE(Near(parent->TransformPoint(local), expected));
        // Setting a world position solves for the local one by undoing the parent's pose: in the
        // first case (9, 8, 7) becomes the local (6, 10, 2).
        child->SetPosition({9, 8, 7});
        EXPECT_TRUE(Near(child->Position(), {9, 8, 7}));
        EXPECT_TRUE(Near(parent->InverseTransformPoint({9, 8, 7}), child->LocalPosition()));
    }
}

TEST_F(TransformTest, HierarchyPosesSiblingOrderAndFind) {
    auto* root = GameObject::Create("Root");
    root->GetTransform()->SetPosition({10, 0, 0});
    root->GetTransform()->SetLocalScale({2, 2, 2});
    auto* a = GameObject::Create("A", root->GetTransform());
    auto* b = GameObject::Create("B", root->GetTransform());
    auto* c = GameObject::Create("C", root->GetTransform());
    auto* deep = GameObject::Create("Deep", b->GetTransform());
    deep->SetActive(false);

    a->GetTransform()->SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(Near(a->GetTransform()->Position(), {12, 0, 0}));
    // Reparenting keeps the world pose unless told otherwise.
    a->GetTransform()->SetParent(nullptr);
    EXPECT_TRUE(Near(a->GetTransform()->Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(a->GetTransform()->LossyScale(), {2, 2, 2}));
    // With false the local values are kept instead. Detached, A held its world pose as its local
    // one, so back under the root it lands at 10 + 2 x 12 = 34.
    a->GetTransform()->SetParent(root->GetTransform(), false);
    EXPECT_TRUE(Near(a->GetTransform()->Position(), {34, 0, 0}));

    // Leaving and rejoining put A last, giving B, C, A. The two moves below turn that into A, B, C
    // and then A, C, B.
    EXPECT_EQ(a->GetTransform()->GetSiblingIndex(), 2);
    a->GetTransform()->SetAsFirstSibling();
    c->GetTransform()->SetSiblingIndex(1);
    std::vector<std::string> order;
    for (Transform* child : root->GetTransform()->Children()) {
        order.push_back(child->Name());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C", "B"}));

    EXPECT_EQ(root->GetTransform()->Find("B"), b->GetTransform());
    EXPECT_EQ(root->GetTransform()->Find("B/Deep"), deep->GetTransform()) << "inactive children are found";
    EXPECT_EQ(root->GetTransform()->Find("Deep"), nullptr) << "only direct children by name";
    EXPECT_EQ(GameObject::Find("Root/B/Deep"), nullptr) << "the global search skips inactive objects";

    b->GetTransform()->SetParent(deep->GetTransform());
    EXPECT_EQ(b->GetTransform()->Parent(), root->GetTransform()) << "a cycle is refused";
}

TEST(MathsHelpers, StepsClampsAndDistances) {
    EXPECT_FLOAT_EQ(Maths::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Maths::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Maths::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_TRUE(Near(Maths::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 2.5f), {1.5f, 2.0f, 0}));
    // The distance is 5, so a step of 6 lands on the target and does not pass it.
    EXPECT_TRUE(Near(Maths::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 6.0f), {3, 4, 0}));
    EXPECT_FLOAT_EQ(Maths::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
    EXPECT_FLOAT_EQ(Maths::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Maths::Clamp(-3, 0, 7), 0);
    EXPECT_FLOAT_EQ(Maths::Clamp01(-0.5f), 0.0f);
    // The signed shorter way round: from 350 to 10 is +20 through 0, not -340.
    EXPECT_FLOAT_EQ(Maths::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Maths::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Maths::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
}

TEST(MathsHelpers, SmoothDampIsCriticallyDamped) {
    // x(t) = target - d (1 + wt) e^(-wt), w = 2 / smoothTime: no overshoot, 59% of the way after smoothTime.
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = 0.0f;
    for (int frame = 1; frame <= 300; ++frame) {
        // The velocity lives outside the loop because it is the damping's state from one frame to
        // the next; starting it at zero each time would lose the motion built up so far.
        value = Maths::SmoothDamp(value, 10.0f, velocity, 1.0f, 1.0f / 60.0f);
        ASSERT_GE(value, previous) << "frame " << frame;
        ASSERT_LE(value, 10.0f) << "frame " << frame;
        previous = value;
        if (frame == 60) {
            EXPECT_NEAR(value, 10.0f - 10.0f * 3.0f * std::exp(-2.0f), 0.05f);
        }
    }
    EXPECT_NEAR(value, 10.0f, 0.01f);

    glm::vec3 speed(0.0f);
    glm::vec3 at = Maths::SmoothDamp(glm::vec3(0), glm::vec3(0, 0, 10), speed, 1.0f, 1.0f / 60.0f, 1.0f);
    EXPECT_LE(glm::length(at), 1.0f / 60.0f + 1e-4f) << "the top speed bounds each step";
}

} // namespace
