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
    Engine::RunFor(0.02);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(timed->IsInvoking("Throw"));
    EXPECT_EQ(ticks.size(), 3u); // 0.5, 0.75, 1.0

    timed->CancelInvoke("Tick");
    Engine::RunFor(1.0);
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FALSE(timed->IsInvoking());
}

} // namespace
