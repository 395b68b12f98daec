/*
 * Checks how long the main loop may sleep between frames and what cuts the sleep short.
 * SecondsToSleep takes the tick and the caller's own deadline and weighs them against timers,
 * tweens, next-frame calls, pending Starts, delayed destruction and animation events; a pending
 * WakeSignal makes the answer zero. Otherwise it lies between one tick and the engine's longest
 * sleep. The signal stays pending until a frame or Clear takes it, so the tests clear it before
 * they measure a sleep.
 */
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/WakeSignal.h"
#include "engine/anim/Animator.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace rb::engine;

namespace {

// Adds no callbacks; it gives a test a behaviour to hang timers on or to leave waiting for its
// Start.
class Timed : public Behaviour {};

constexpr double kTick = 1.0 / 60.0;
constexpr double kNothing = std::numeric_limits<double>::infinity();

class FrameSleepTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // Starts, Awakes and whatever the reset left are behind us.
        Engine::Frame();
        // Comes after the frame, since a wake left pending would turn later answers into zero.
        WakeSignal::Clear();
    }
    void TearDown() override {
        Engine::Reset();
        WakeSignal::Clear();
    }
};

TEST_F(FrameSleepTest, TheLoopSleepsToItsNextTimerAndKeepsToTheTickWhileSomethingWaitsForAFrame) {
    struct Case {
        const char* Name;
        std::function<void(Timed* timer)> Arrange;
        double OtherDue;
        double Expected;
    };
    const Case cases[] = {
        {"nothing due: the longest sleep", [](Timed*) {}, kNothing, Engine::kMaxSleepSeconds},
        {"a timer in 50 ms", [](Timed* timer) { timer->Invoke("A", 0.05f, [] {}); }, kNothing, 0.05},
        {"a timer in 5 s: the longest sleep", [](Timed* timer) { timer->Invoke("A", 5.0f, [] {}); }, kNothing,
         Engine::kMaxSleepSeconds},
        {"a timer at half speed: twice its scaled delay",
         [](Timed* timer) {
             // Timers count scaled time: 0.02 s at half speed takes 0.02 / 0.5 = 0.04 s of real
             // time.
             Time::SetTimeScale(0.5f);
             timer->Invoke("A", 0.02f, [] {});
         },
         kNothing, 0.04},
        {"a timer in stopped time never comes",
         [](Timed* timer) {
             Time::SetTimeScale(0.0f);
             timer->Invoke("A", 0.02f, [] {});
         },
         kNothing, Engine::kMaxSleepSeconds},
        {"the caller's own deadline", [](Timed*) {}, 0.03, 0.03},
        {"a deadline sooner than the tick waits for the tick", [](Timed*) {}, 0.001, kTick},
        {"a running tween: the next tick", [](Timed*) { Tweens::Value(0.0f, 1.0f, 2.0f, [](float) {}); }, kNothing,
         kTick},
        {"a next-frame call: the next tick", [](Timed*) { Engine::RunNextFrame([] {}); }, kNothing, kTick},
        {"a new behaviour waits for its Start", [](Timed*) { GameObject::Create("S")->AddComponent<Timed>(); },
         kNothing, kTick},
        {"a delayed destruction in 60 ms", [](Timed*) { Object::Destroy(GameObject::Create("D"), 0.06f); }, kNothing,
         0.06},
        {"woken: no sleep at all", [](Timed*) { WakeSignal::Notify(); }, kNothing, 0.0},
    };
    for (const Case& c : cases) {
        // Also undoes the time scale some cases set, which would stretch the delays of those that
        // follow.
        Engine::Reset();
        auto* timer = GameObject::Create("Timer")->AddComponent<Timed>();
        // Runs the timer's own Start; still waiting, it would hold the answer at one tick.
        Engine::Frame();
        WakeSignal::Clear();
        c.Arrange(timer);
        EXPECT_NEAR(Engine::SecondsToSleep(kTick, c.OtherDue), c.Expected, 1e-4) << c.Name;
    }
}

TEST_F(FrameSleepTest, ARunningAnimationWakesTheLoopForItsNextClipEvent) {
    // A die whose face changes only at clip events: the loop must not sleep through them.
    AnimatorState roll;
    roll.Name = "Roll";
    roll.Events = {{0.0f, "NextFace"}, {0.08f, "NextFace"}, {0.16f, "NextFace"}};
    struct Case {
        const char* Name;
        float Length;
        float Speed;
        bool bEnabled;
        std::vector<AnimationEvent> Events;
        // Clip seconds from the state's time to the next event, or none.
        std::function<double(double stateTime)> ClipSecondsToNext;
    };
    // Clips go round: in the 0.1 s one, with the state at 0.05 s, the event at 0.01 s is 0.1 +
    // 0.01 - 0.05 = 0.06 s away.
    const Case cases[] = {
        {"the next event", 0.24f, 1.0f, true, roll.Events, [](double t) { return 0.08 - t; }},
        {"at half speed: twice as long", 0.24f, 0.5f, true, roll.Events, [](double t) { return 0.08 - t; }},
        {"past the last event: round to the first",
         0.1f,
         1.0f,
         true,
         {{0.01f, "NextFace"}},
         [](double t) { return 0.1 + 0.01 - t; }},
        {"a disabled animator asks for nothing", 0.24f, 1.0f, false, roll.Events, nullptr},
        {"a state without events asks for nothing", 0.24f, 1.0f, true, {}, nullptr},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        auto* animator = GameObject::Create("Die")->AddComponent<Animator>();
        AnimatorState state = roll;
        state.Length = c.Length;
        state.Events = c.Events;
        animator->AddState(state);
        animator->SetSpeed(c.Speed);
        Engine::RunFrames(3);
        animator->SetEnabled(c.bEnabled);
        Engine::Frame();
        WakeSignal::Clear();
        const double stateTime = animator->NormalizedTime() * c.Length;
        // Keeps the 0.08 s event ahead and the 0.1 s clip in its first round, as the case formulas
        // assume.
        ASSERT_LT(stateTime, 0.08) << c.Name;
        // Clip seconds divided by the speed give real seconds, so 0.05 s of clip at half speed is
        // 0.1 s; the tick is the lower bound. Without a formula nothing is due.
        const double expected =
            c.ClipSecondsToNext ? std::max(kTick, c.ClipSecondsToNext(stateTime) / c.Speed) : Engine::kMaxSleepSeconds;
        ASSERT_LT(expected, Engine::kMaxSleepSeconds + 1e-9) << c.Name;
        EXPECT_NEAR(Engine::SecondsToSleep(kTick, kNothing), expected, 1e-4) << c.Name;
    }
}

TEST_F(FrameSleepTest, AFrameTakesTheWakeAndAFiredTimerWakesTheNextFrame) {
    WakeSignal::Notify();
    Engine::Frame();
    EXPECT_FALSE(WakeSignal::IsPending());

    // Updates may poll what the timer changed.
    auto* timer = GameObject::Create("Timer")->AddComponent<Timed>();
    timer->Invoke("A", 0.025f, [] {});
    // After one frame of 1/60 s the timer has had 0.0167 of its 0.025 s; the second frame brings
    // 0.0333 and fires it.
    Engine::Frame();
    EXPECT_FALSE(WakeSignal::IsPending()) << "not due yet";
    Engine::Frame();
    EXPECT_TRUE(WakeSignal::IsPending());
    EXPECT_EQ(Engine::SecondsToSleep(kTick, kNothing), 0.0);
}

TEST_F(FrameSleepTest, ANotifyFromAnotherThreadEndsTheWaitEarly) {
    const auto start = std::chrono::steady_clock::now();
    std::thread other([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        WakeSignal::Notify();
    });
    // Ends about 20 ms in, or at once if the notification came first, since a pending signal is
    // not waited for. Waiting does not consume it, so the second wait returns immediately.
    WakeSignal::Wait(30.0);
    other.join();
    EXPECT_TRUE(WakeSignal::IsPending());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Pending already: no wait at all.
    WakeSignal::Wait(30.0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
