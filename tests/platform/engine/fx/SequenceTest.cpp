/*
 * Checks how a Sequence lays tweens, pauses and callbacks on one timeline and plays them back. A
 * test builds the sequence by chained calls, moves the clock on with Engine::RunFor, then reads
 * positions, counters and return values. Callbacks write into locals of the test by reference, so
 * those locals have to outlive the calls to RunFor. The cases go from order and length through
 * loops, killing and refused tweens to callbacks that start tweens of their own.
 */
#include "FxTestSupport.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"

#include <string>
#include <vector>

using namespace rb::engine;

namespace {

class SequenceTest : public rb::engine::testing::FxTest {};

TEST_F(SequenceTest, TweensIntervalsAndCallbacksRunInTimelineOrder) {
    Transform* thing = GameObject::Create("Thing")->GetTransform();
    std::vector<std::pair<std::string, float>> log;
    // The inner lambda copies the pointer, because the parameter is gone by the time the callback
    // runs.
    auto note = [&](const char* what) { return [&log, what] { log.emplace_back(what, Time::SinceStart()); }; };

    Sequence& sequence = Tweens::NewSequence();
    // The appended parts take 1.0, 0.5 and 1.0 seconds, which gives 2.5. Join starts the scale
    // together with the second move at 1.5, and InsertCallback takes a time on the timeline
    // without moving its end.
    sequence.AppendCallback(note("begin"))
        .Append(Tweens::MoveX(thing, 10.0f, 1.0f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback(note("middle"))
        .Append(Tweens::MoveX(thing, 20.0f, 1.0f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(thing, 2.0f, 0.5f).SetEase(Ease::Linear))
        .InsertCallback(0.25f, note("inserted"));
    sequence.OnComplete(note("complete"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 2.5f);
    // The sequence drives what it holds; only it counts as running.
    EXPECT_EQ(Tweens::ActiveCount(), 1);

    Engine::RunFor(1.0);
    EXPECT_FLOAT_EQ(thing->Position().x, 10.0f);
    Engine::RunFor(0.45);
    EXPECT_FLOAT_EQ(thing->Position().x, 10.0f);
    EXPECT_EQ(thing->LocalScale().x, 1.0f);
    Engine::RunFor(0.55); // 2.0: halfway through the second move, which starts where the first ended
    EXPECT_NEAR(thing->Position().x, 15.0f, 1e-4f);
    EXPECT_FLOAT_EQ(thing->LocalScale().x, 2.0f);
    Engine::RunFor(1.0);
    EXPECT_FLOAT_EQ(thing->Position().x, 20.0f);

    // A callback at time zero runs in the first step, hence 0.05 for "begin"; the inserted one
    // comes second although it was added last.
    const std::vector<std::pair<std::string, float>> expected = {
        {"begin", 0.05f}, {"inserted", 0.25f}, {"middle", 1.5f}, {"complete", 2.5f}};
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[i].first, expected[i].first);
        EXPECT_NEAR(log[i].second, expected[i].second, 1e-4f) << log[i].first;
    }
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, LoopingSequenceReplaysItsCallbacksAndRestartsItsTweens) {
    Transform* thing = GameObject::Create("Thing")->GetTransform();
    int calls = 0;
    int done = 0;
    Tweens::NewSequence()
        .Append(Tweens::MoveX(thing, 4.0f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; })
        .AppendInterval(0.5f)
        .SetLoops(3)
        .OnComplete([&] { ++done; });
    // One pass takes 1.0, so 1.25 is 0.25 into the second: half of the 0.5 second move, x = 2,
    // with the callback run once so far.
    Engine::RunFor(1.25);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(thing->Position().x, 2.0f, 1e-4f);
    Engine::RunFor(2.0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(thing->Position().x, 4.0f);
}

TEST_F(SequenceTest, KillingASequenceByItsTargetStopsEverythingInIt) {
    // A form closing stops the timed sequences running on it.
    GameObject* form = GameObject::Create("Form");
    Transform* coin = GameObject::Create("Coin", form->GetTransform())->GetTransform();
    int waits = 0;
    Sequence& sequence = Tweens::NewSequence();
    for (int i = 0; i < 3; ++i) {
        sequence.AppendCallback([&] { ++waits; })
            .Append(Tweens::MoveY(coin, 10.0f * (i + 1), 0.3f))
            .AppendInterval(0.1f);
    }
    sequence.SetTarget(form);
    // A round takes 0.4, so the callbacks fall at 0, 0.4 and 0.8, and two have run by 0.5.
    Engine::RunFor(0.5);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(Tweens::Kill(form), 1);
    const float y = coin->Position().y;
    Engine::RunFor(2.0);
    EXPECT_EQ(waits, 2);
    EXPECT_FLOAT_EQ(coin->Position().y, y);
    // The moves inside belong to the sequence, not to the coin's own tweens.
    EXPECT_EQ(Tweens::Kill(coin), 0);
}

TEST_F(SequenceTest, ATweenJoinsOneSequenceOnly) {
    Transform* thing = GameObject::Create("Thing")->GetTransform();
    LogCapture log;
    Sequence& first = Tweens::NewSequence();
    Sequence& second = Tweens::NewSequence();
    Tween& move = Tweens::MoveX(thing, 10.0f, 1.0f).SetEase(Ease::Linear);
    first.Append(move);
    // Both appends are refused with an error each, but still return the sequence so the chain goes
    // on; second stays empty while move keeps playing in first.
    second.Append(move).Append(second);
    EXPECT_EQ(log.Count(LogLevel::Error, "Sequence: a tween can belong to one sequence only, and not to itself"), 2);
    EXPECT_FLOAT_EQ(second.Duration(), 0.0f);
    Engine::RunFor(0.5);
    EXPECT_NEAR(thing->Position().x, 5.0f, 1e-4f);
}

TEST_F(SequenceTest, CallbacksMayStartTweensThatOutliveTheSequence) {
    GameObject* hud = GameObject::Create("Hud");
    int arrived = 0;
    Sequence& sequence = Tweens::NewSequence();
    // The engine lets go of finished tweens; holding a share keeps this one to look at.
    const auto held = sequence.Share();
    for (int i = 0; i < 3; ++i) {
        sequence
            .AppendCallback([&, hud] {
                Transform* coin = GameObject::Create("Coin", hud->GetTransform())->GetTransform();
                // coin is captured by value since it is a local of the outer callback, which has
                // returned before the tween ends.
                Tweens::Move(coin, {100.0f, 50.0f, 0.0f}, 0.3f).OnComplete([&, coin] {
                    ++arrived;
                    Object::Destroy(coin->GetGameObject());
                });
            })
            .AppendInterval(0.1f);
    }
    // The sequence ends at 0.3 with two coins still on their way; the last starts at about 0.2 and
    // has arrived by 0.65.
    Engine::RunFor(0.35);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(held->IsComplete());
    Engine::RunFor(0.3);
    EXPECT_EQ(arrived, 3);
    EXPECT_EQ(hud->GetTransform()->ChildCount(), 0);
}

} // namespace
