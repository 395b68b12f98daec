/*
 * Tests the diagnostic views: an answer about the AOI grid drawn as coloured rectangles, a camera
 * that leans toward the pointer, and a scene of six clouds steered by its controls. Each test
 * starts on a reset engine with the diagnostic components registered and an event component
 * published through GameEntry. The settings of the camera and the clouds are statics outside the
 * engine, so the tests set or restore them themselves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baseMsg.pb.h"
#include "game.pb.h"
#include "diag/DebugAOI.h"
#include "diag/DiagComponents.h"
#include "diag/PanWM.h"
#include "diag/transparency.h"
#include "diag/visibility.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Maths.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/event/EventComponent.h"
#include "net/EventArgs.h"
#include "shell/GameEntry.h"

namespace rb::test {
namespace {

class DiagnosticsTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The pointer positions below depend on this size: (400, 300) is the centre and (800, 300)
        // the middle of the right edge.
        engine::Screen::SetSize(800, 600);
        RegisterDiagComponents();
        GameEntry::Event = &m_Events;
    }
    void TearDown() override {
        // m_Events dies with the test object, so the global pointer to it must not outlive the
        // test.
        GameEntry::Event = nullptr;
        engine::Engine::Reset();
    }

    framework::EventComponent m_Events;
};

struct Drawn {
    glm::vec3 Centre;
    glm::vec3 Scale;
    engine::Color Colour;
};

// Lists the rectangles in child order, the whole space first and then the cells. Children already
// being destroyed are skipped, because they stay in the hierarchy for a while and would be counted
// with the new drawing. DebugRoot must exist before the call.
std::vector<Drawn> DrawnRectangles() {
    std::vector<Drawn> drawn;
    engine::GameObject* root = engine::GameObject::Find("DebugRoot");
    for (engine::Transform* child : root->GetTransform()->Children()) {
        if (!child->GetGameObject()->IsDestroying()) {
            drawn.push_back({child->Position(), child->LocalScale(),
                             child->GetGameObject()->GetComponent<engine::SpriteRenderer>()->GetColor()});
        }
    }
    return drawn;
}

// A space of 30 by 20 in 3 columns and 2 rows gives square cells of 10.
ptm::DebugAOIResp Grid(int columns, int rows) {
    ptm::DebugAOIResp resp;
    resp.set_width(30.0f);
    resp.set_hegith(20.0f);
    resp.set_gridwidthnum(columns);
    resp.set_gridheightnum(rows);
    resp.set_aoidist(10.0f);
    return resp;
}

TEST_F(DiagnosticsTest, TheAoiViewDrawsTheSpaceAndEveryCell) {
    auto* view = engine::GameObject::Create("DebugAOI")->AddComponent<DebugAOI>();
    engine::Engine::RunFrames(1);
    ASSERT_NE(view->rangeTemplate, nullptr);

    // As the gateway's answer arrives: a message event.
    m_Events.FireNow(nullptr, EventArgs(ptm::Cmd_DebugAOIResp, std::make_shared<ptm::DebugAOIResp>(Grid(3, 2))));
    std::vector<Drawn> drawn = DrawnRectangles();
    // One rectangle for the space and 3 x 2 for the cells.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[0].Centre, glm::vec3(15.0f, 10.0f, 0.0f));
    EXPECT_EQ(drawn[0].Scale, glm::vec3(30.0f, 20.0f, 0.0f));
    EXPECT_EQ(drawn[0].Colour, engine::Color(1.0f, 0.92f, 0.016f, 0.2f));
    // Lower left corners of the cells, row by row with x running fastest. A cell is drawn 9.9 wide
    // from its corner, which leaves a gap of 0.1, so its centre lies 4.95 further: the cell at
    // (10, 0) is centred at (14.95, 4.95).
    const std::vector<glm::vec2> corners = {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(drawn[i + 1].Centre.x, corners[i].x + 4.95f, 1e-4f) << i;
        EXPECT_NEAR(drawn[i + 1].Centre.y, corners[i].y + 4.95f, 1e-4f) << i;
        EXPECT_NEAR(drawn[i + 1].Scale.x, 9.9f, 1e-4f);
        EXPECT_EQ(drawn[i + 1].Colour, engine::Color(0.0f, 1.0f, 0.0f, 0.2f));
    }

    // The next answer replaces the drawing; no columns leaves the space alone.
    view->OnDebugAOIResp(Grid(0, 2));
    // No frame has run since the answer, so this relies on the old rectangles being marked as
    // destroyed already. What remains is the space plus 0 x 2 cells.
    drawn = DrawnRectangles();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].Scale, glm::vec3(30.0f, 20.0f, 0.0f));
}

TEST_F(DiagnosticsTest, TheCameraLeansTowardThePointerAndBackAtTheCentre) {
    engine::GameObject* camera = engine::GameObject::Create("Camera");
    const glm::quat start = engine::Maths::Euler(10.0f, 20.0f, 0.0f);
    camera->GetTransform()->SetLocalRotation(start);
    camera->AddComponent<PanWM>();
    PanWM::shake_value = 0.0f;

    // At the right edge and half height only the yaw is checked: it goes from 20 to 25 degrees.
    // Three seconds let the movement settle to within a tenth of a degree.
    engine::Input::SetMousePosition({800.0f, 300.0f});
    engine::Engine::RunFor(3.0);
    const glm::vec3 leaned = camera->GetTransform()->LocalEulerAngles();
    EXPECT_NEAR(leaned.y, 25.0f, 0.1f);

    engine::Input::SetMousePosition({400.0f, 300.0f});
    engine::Engine::RunFor(3.0);
    // Measured as the angle between the two rotations, since different Euler angles can describe
    // the same one.
    EXPECT_LT(engine::Maths::Angle(camera->GetTransform()->LocalRotation(), start), 0.05f);
}

TEST_F(DiagnosticsTest, TheDiagnosticsSceneBuildsAndItsCloudsFollowTheControls) {
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Assets/Scenes/Diagnostics.stage").IsLoaded());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{});
    engine::Engine::RunFrames(2);
    auto particles = [](int k) {
        return engine::GameObject::Find("cloud" + std::to_string(k))->GetComponent<engine::ParticleSystem>();
    };
    // Cloud 5 is the one shown at first.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(particles(k)->Enabled(), k == 5) << k;
    }

    // Its button selects cloud 2: the labels and the shown cloud follow.
    engine::Input::Click({60.0f + 10.0f, 600.0f - 40.0f});
    // The click was at (70, 560), where 600 - 40 turns a distance from the top into a height from
    // the bottom. The frames let the control and then the clouds react.
    engine::Engine::RunFrames(3);
    // The selected entry reads "x" and an unselected one its own number, so cloud 5 gets its digit
    // back.
    EXPECT_EQ(visibility::act2, "x");
    EXPECT_EQ(visibility::act5, "5");
    EXPECT_TRUE(particles(2)->Enabled());
    EXPECT_FALSE(particles(5)->Enabled());

    transparency::density = 1.5f;
    transparency::darkness = 0.4f;
    engine::Engine::RunFrames(1);
    // Density multiplies the base rate, and darkness is taken off the colour: 1 - 0.4 leaves 0.6
    // of red.
    EXPECT_FLOAT_EQ(particles(2)->EmissionRate(), visibility::rate * 1.5f);
    EXPECT_NEAR(particles(2)->StartColor().r, 0.6f, 1e-5f);
    // These statics survive the engine reset in TearDown. They go back to the starting state, with
    // cloud 5 selected, so that a later test finds what this one found.
    transparency::density = 1.0f;
    transparency::darkness = 0.0f;
    visibility::act2 = "2";
    visibility::act5 = "x";
}

} // namespace
} // namespace rb::test
