/*
 * Drives named, delayed calls on a behaviour by advancing the engine's manual clock, so no test
 * waits for real time. Callbacks record into local counters and lists, which are compared after a
 * chosen number of frames or seconds. The cases cover repeats within one long frame, scaled time,
 * cancelling by name or altogether, calls scheduled from calls, and destruction of the owner.
 */
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rb::engine;

namespace {

class Timed : public Behaviour {};

class InvokeTest : public testing::Test {
protected:
    // The tests leave objects behind, and one leaves a changed time scale, so the shared engine is
    // reset on both sides of each.
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(InvokeTest, DelayedAndRepeatingCallsRunOnTheManualClockUntilCancelled) {
    auto* timed = GameObject::Create("Timer")->AddComponent<Timed>();
    int once = 0;
    std::vector<double> ticks;
    timed->Invoke("Throw", 1.0f, [&] { ++once; });
    timed->InvokeRepeating("Tick", 0.5f, 0.25f, [&] { ticks.push_back(Time::SinceStartPrecise()); });

    Engine::RunFor(0.99);
    EXPECT_EQ(once, 0);
    EXPECT_TRUE(timed->IsInvoking("Throw"));
    // The clock goes from 0.99 to 1.01, just past the one-second delay. The next tick would be due
    // at 1.25, so three ticks stand.
    Engine::RunFor(0.02);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(timed->IsInvoking("Throw"));
    EXPECT_EQ(ticks.size(), 3u); // 0.5, 0.75, 1.0

    timed->CancelInvoke("Tick");
    Engine::RunFor(1.0);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(timed->IsInvoking());
}

TEST_F(InvokeTest, ALongFrameCatchesUpAndScaledTimeSetsTheDelay) {
    // With a one-second step, a single frame spans several repeat intervals, and each missed tick
    // must still run.
    Engine::GetManualClock()->SetStep(1.0);
    auto* timed = GameObject::Create("Timer")->AddComponent<Timed>();
    std::vector<double> ticks;
    timed->InvokeRepeating("Tick", 0.0f, 0.25f, [&] { ticks.push_back(Time::SinceStartPrecise()); });
    Engine::Frame();
    EXPECT_EQ(ticks.size(), 5u) << "0, 0.25, 0.5, 0.75 and 1.0 all fall in the first second";
    timed->CancelInvoke();

    Time::SetTimeScale(0.5f);
    int half = 0;
    timed->Invoke("Half", 1.0f, [&] { ++half; });
    // At half scale this frame adds 0.5 s of game time. The second frame reaches the full 1.0 s.
    Engine::Frame();
    EXPECT_EQ(half, 0) << "one clock second is half a second of game time";
    Engine::Frame();
    EXPECT_EQ(half, 1);
}

TEST_F(InvokeTest, CancellationOwnersAndCallsMadeFromCalls) {
    auto* timed = GameObject::Create("Timer")->AddComponent<Timed>();
    std::vector<std::string> calls;
    timed->Invoke("A", 0.1f, [&] { calls.push_back("A"); });
    timed->Invoke("A", 0.2f, [&] { calls.push_back("A2"); });
    timed->InvokeRepeating("B", 0.1f, 0.1f, [&] { calls.push_back("B"); });
    timed->CancelInvoke("A");
    EXPECT_FALSE(timed->IsInvoking("A")) << "one name cancels every pending call of that name";
    EXPECT_TRUE(timed->IsInvoking("B"));
    EXPECT_TRUE(timed->IsInvoking());
    timed->CancelInvoke();
    EXPECT_FALSE(timed->IsInvoking());
    Engine::RunFor(0.5);
    EXPECT_TRUE(calls.empty());

    // A disabled behaviour keeps its timers; a call made from a call waits for the next frame's timers.
    timed->SetEnabled(false);
    timed->Invoke("Outer", 0.0f, [&] {
        calls.push_back("outer " + std::to_string(Time::FrameCount()));
        timed->Invoke("Inner", 0.0f, [&] { calls.push_back("inner " + std::to_string(Time::FrameCount())); });
    });
    Engine::RunFrames(2);
    // Read after both frames, so this is the number of the second one: the outer call ran in frame
    // - 1 and the inner in frame.
    const int frame = Time::FrameCount();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"outer " + std::to_string(frame - 1), "inner " + std::to_string(frame)}));

    // Destroying the owner drops what it still had pending.
    calls.clear();
    // The behaviour is still disabled here, which does not stop timers, so an empty list
    // afterwards is due to the destruction alone.
    timed->InvokeRepeating("C", 0.0f, 0.1f, [&] { calls.push_back("C"); });
    Object::Destroy(timed->GetGameObject());
    Engine::RunFor(0.5);
    EXPECT_TRUE(calls.empty());
}

} // namespace
