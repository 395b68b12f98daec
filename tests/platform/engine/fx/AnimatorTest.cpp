/*
 * Drives the animator's state machine one frame at a time and checks parameters, transitions, clip
 * events and late additions. Tests build a table of states and transitions, change parameters, run
 * frames and then read the current state, since a parameter change takes effect on the state only
 * when a frame runs. The clock steps 0.1 seconds a frame, and the expected clip times are counted
 * in those steps.
 */
#include "FxTestSupport.h"

#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IAnimationEventReceiver.h"

#include <string>
#include <vector>

using namespace rb::engine;

namespace {

class AnimatorTest : public rb::engine::testing::FxTest {
protected:
    double Step() const override { return 0.1; }
};

// Sits on the same object as the animator and keeps the received event names in order, so a test
// can check both whether and when an event fired.
class EventLog : public Behaviour, public IAnimationEventReceiver {
public:
    void OnAnimationEvent(const std::string& function) override { Calls.push_back(function); }
    std::vector<std::string> Calls;
};

Animator* MakeAnimator(GameObject* object) {
    auto* animator = object->AddComponent<Animator>();
    animator->AddParameter("IsMove", AnimatorParameterType::Bool);
    animator->AddParameter("CollectID", AnimatorParameterType::Int);
    animator->AddParameter("Jump", AnimatorParameterType::Trigger);
    return animator;
}

TEST_F(AnimatorTest, ParametersKeepTheirOrderTypesAndValues) {
    Animator* animator = MakeAnimator(GameObject::Create("Model"));
    std::vector<std::string> names;
    for (const auto& parameter : animator->Parameters()) {
        names.push_back(parameter.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"IsMove", "CollectID", "Jump"}));

    animator->SetBool("IsMove", true);
    animator->SetInteger("CollectID", 3);
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetBool("IsMove"));
    EXPECT_EQ(animator->GetInteger("CollectID"), 3);
    // Without a transition to use it, a trigger stays set until reset.
    Engine::RunFor(1.0);
    EXPECT_TRUE(animator->GetTrigger("Jump"));
    animator->ResetTrigger("Jump");
    EXPECT_FALSE(animator->GetTrigger("Jump"));

    LogCapture log;
    animator->SetBool("Missing", true);
    // A setter of the wrong type warns and changes nothing, which is why IsMove still reads true
    // at the end.
    animator->SetInteger("IsMove", 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator: SetBool of a parameter that does not exist: Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Animator: parameter IsMove is not of type Int"));
    EXPECT_TRUE(animator->GetBool("IsMove"));
}

TEST_F(AnimatorTest, TriggersAreUsedByTheirTransitionAndSpeedScalesTheClip) {
    GameObject* model = GameObject::Create("Model");
    Animator* animator = MakeAnimator(model);
    auto* events = model->AddComponent<EventLog>();
    animator->AddState({"Idle", 1.0f, true, 1.0f, {}, {}});
    animator->AddState({"Walk", 1.0f, true, 1.0f, {}, {}});
    animator->AddState({"Jump", 1.0f, false, 1.0f, {{0.5f, "OnAttackEffect"}}, {}});
    // An empty source name matches whichever state is current, so Jump can be entered from Walk.
    // The last value is the point in the clip at which the transition may be taken: -1 does not
    // wait, while the 1.0 of the next transition holds Jump until its clip has ended.
    animator->AddTransition({"", "Jump", {{"Jump", AnimatorCondition::Mode::If, 0.0f}}, -1.0f});
    animator->AddTransition({"Jump", "Idle", {}, 1.0f});
    animator->AddTransition({"Idle", "Walk", {{"IsMove", AnimatorCondition::Mode::If, 0.0f}}, -1.0f});
    animator->AddTransition({"Walk", "Idle", {{"IsMove", AnimatorCondition::Mode::IfNot, 0.0f}}, -1.0f});
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    animator->SetBool("IsMove", true);
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Walk");

    animator->SetTrigger("Jump");
    animator->SetSpeed(2.0f);
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Jump");
    EXPECT_FALSE(animator->GetTrigger("Jump"));
    // At speed 2 the one-second clip takes half a second; its event fires halfway.
    Engine::RunFor(0.2);
    EXPECT_TRUE(events->Calls.empty());
    Engine::RunFor(0.1);
    EXPECT_EQ(events->Calls, std::vector<std::string>{"OnAttackEffect"});
    // The clip's end leads to Idle, and as the pawn still moves, on to Walk.
    Engine::RunFor(0.2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Idle is seen for a frame although IsMove already holds, because the step that left Jump did
    // not go on to take a second transition.
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    animator->SetBool("IsMove", false);
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    // A disabled animator holds still but keeps its parameters.
    animator->SetEnabled(false);
    animator->SetBool("IsMove", true);
    Engine::RunFor(1.0);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_TRUE(animator->GetBool("IsMove"));
}

TEST_F(AnimatorTest, StatesTransitionsAndParametersAddedAfterStepsTakePart) {
    GameObject* model = GameObject::Create("Model");
    auto* animator = model->AddComponent<Animator>();
    animator->AddState({"Idle", 1.0f, true, 1.0f, {}, {}});
    // A transition may name a state and a parameter that are added later; until both exist it is
    // simply not taken.
    animator->AddTransition({"Idle", "Walk", {{"Go", AnimatorCondition::Mode::If, 0.0f}}, -1.0f});
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "neither the target nor the parameter exists yet";

    animator->AddState({"Walk", 1.0f, true, 1.0f, {}, {}});
    animator->AddParameter("Go", AnimatorParameterType::Trigger);
    animator->SetTrigger("Go");
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Walk");
    EXPECT_FALSE(animator->GetTrigger("Go"));

    animator->AddTransition({"Walk", "Idle", {{"Go", AnimatorCondition::Mode::If, 0.0f}}, -1.0f});
    // The first transition used the trigger up, so it has to be set again for the way back.
    animator->SetTrigger("Go");
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

} // namespace
