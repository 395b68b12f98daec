/*
 * Checks single tweens: the values they give over time, when their callbacks run and how they end.
 * A test starts tweens on a transform, a label or another coloured target, steps the engine with
 * Engine::RunFor and compares the target's state with numbers that follow from the ease. A tween
 * can end by completing, by Tweens::Kill, by the loss of its target or by Engine::Reset, and the
 * tests tell these apart by which callbacks ran and what ActiveCount and Kill return.
 */
#include "FxTestSupport.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/PrimitiveRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

#include <climits>
#include <vector>

using namespace rb::engine;
using rb::engine::testing::FakeLabel;

namespace {

class TweenTest : public rb::engine::testing::FxTest {
protected:
    Transform* MakeObject(const char* name = "Thing") { return GameObject::Create(name)->GetTransform(); }
};

// One row of the ease table. With t as the share of time passed, InQuad gives 10 * t * t, so 0.25,
// 0.5 and 0.75 yield 0.625, 2.5 and 5.625; OutBack goes past 10 before it settles there.
struct EaseCase {
    Ease Shape;
    // x of a move from 0 to 10 over one second, at 0.25, 0.5 and 0.75 seconds.
    float At25;
    float At50;
    float At75;
};

TEST_F(TweenTest, EachEaseGivesItsValuesAtSampleTimesAndCompletesOnceAtTheEnd) {
    const EaseCase cases[] = {
        {Ease::Linear, 2.5f, 5.0f, 7.5f},
        {Ease::InQuad, 0.625f, 2.5f, 5.625f},
        {Ease::OutQuad, 4.375f, 7.5f, 9.375f},
        {Ease::InOutQuad, 1.25f, 5.0f, 8.75f},
        {Ease::InCubic, 0.15625f, 1.25f, 4.21875f},
        {Ease::OutCubic, 5.78125f, 8.75f, 9.84375f},
        {Ease::InOutCubic, 0.625f, 5.0f, 9.375f},
        {Ease::InSine, 0.7612f, 2.9289f, 6.1732f},
        {Ease::OutSine, 3.8268f, 7.0711f, 9.2388f},
        {Ease::InOutSine, 1.4645f, 5.0f, 8.5355f},
        {Ease::OutBack, 8.1741f, 10.8770f, 10.6414f},
    };
    for (const auto& c : cases) {
        // A fresh engine for each ease sets the time back to zero, which the check for completion
        // at 1.0 relies on. The object is made after it, so that it belongs to the new run.
        Engine::Reset(std::make_shared<ManualClock>(0.05));
        Transform* thing = MakeObject();
        std::vector<float> completedAt;
        Tweens::MoveX(thing, 10.0f, 1.0f).SetEase(c.Shape).OnComplete([&] {
            completedAt.push_back(Time::SinceStart());
        });
        const float expected[] = {c.At25, c.At50, c.At75};
        for (float value : expected) {
            Engine::RunFor(0.25);
            EXPECT_NEAR(thing->Position().x, value, 1e-3f) << static_cast<int>(c.Shape) << " at " << Time::SinceStart();
        }
        EXPECT_TRUE(completedAt.empty());
        Engine::RunFor(0.25);
        EXPECT_FLOAT_EQ(thing->Position().x, 10.0f);
        ASSERT_EQ(completedAt.size(), 1u) << static_cast<int>(c.Shape);
        EXPECT_NEAR(completedAt[0], 1.0f, 1e-4f);
        Engine::RunFor(0.5);
        EXPECT_EQ(completedAt.size(), 1u);
        EXPECT_EQ(Tweens::ActiveCount(), 0);
    }
}

TEST_F(TweenTest, WithoutAnEaseTheDefaultOutQuadApplies) {
    Transform* thing = MakeObject();
    EXPECT_EQ(Tweens::Move(thing, {10.0f, 20.0f, 0.0f}, 1.0f).GetEase(), Ease::OutQuad);
    Engine::RunFor(0.5);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 7.5 of 10 and 15 of 20.
    EXPECT_NEAR(thing->Position().x, 7.5f, 1e-4f);
    EXPECT_NEAR(thing->Position().y, 15.0f, 1e-4f);
}

TEST_F(TweenTest, DelayedTweenReadsItsStartWhenItStarts) {
    Transform* thing = MakeObject();
    int started = 0;
    Tweens::MoveY(thing, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { ++started; });
    Engine::RunFor(0.25);
    // The object is moved during the delay. Since the start is read when the delay ends, y goes
    // from 2 to 10 and is 6 halfway; a start taken at creation would give 5. MoveY leaves x at the
    // 3 set here.
    thing->SetPosition({3.0f, 2.0f, 0.0f});
    Engine::RunFor(0.2);
    EXPECT_EQ(started, 0);
    EXPECT_FLOAT_EQ(thing->Position().y, 2.0f);
    Engine::RunFor(0.55); // 0.5 into the move
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(thing->Position().y, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(thing->Position().x, 3.0f);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheFirstStartAndYoyoRunsBack) {
    Transform* restart = MakeObject("Restart");
    Transform* yoyo = MakeObject("Yoyo");
    int steps = 0;
    int done = 0;
    Tweens::MoveX(restart, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++done; });
    Tweens::MoveX(yoyo, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);

    Engine::RunFor(1.5);
    // At 1.5 both stand at 5, one going up again and the other coming back, so this moment can't
    // tell them apart; at 1.75 they differ, 7.5 against 2.5.
    EXPECT_NEAR(restart->Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(yoyo->Position().x, 5.0f, 1e-4f);
    EXPECT_EQ(steps, 1);
    Engine::RunFor(0.25);
    EXPECT_NEAR(restart->Position().x, 7.5f, 1e-4f);
    EXPECT_NEAR(yoyo->Position().x, 2.5f, 1e-4f);
    Engine::RunFor(1.25); // 3.0
    // The last pass counts as a step too, so three loops give three step calls and one completion.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(restart->Position().x, 10.0f);
    // A loop count of -1 has no end: the yoyo is still running after 13 seconds.
    Engine::RunFor(10.0);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Tweens::IsTweening(yoyo));
}

TEST_F(TweenTest, ColourLoopsRestartFromTheColourAtTheStart) {
    // A blink: to red five times, each from the colour the blink began with, then back.
    auto* label = GameObject::Create("Label")->AddComponent<FakeLabel>();
    label->m_Color = {0.0f, 0.0f, 1.0f, 1.0f};
    bool back = false;
    Tweens::ColorTo(label, {1.0f, 0.0f, 0.0f, 1.0f}, 0.2f).SetEase(Ease::Linear).SetLoops(5).OnComplete([&] {
        label->SetColor({0.0f, 0.0f, 1.0f, 1.0f});
        back = true;
    });
    // 0.3 is halfway through the second pass of 0.2. A pass that began from the red where the
    // first ended would show no blue here.
    Engine::RunFor(0.3);
    EXPECT_NEAR(label->m_Color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(label->m_Color.b, 0.5f, 1e-4f);
    Engine::RunFor(0.65);
    EXPECT_FALSE(back);
    // Five passes of 0.2 end at 1.0. The callback runs after the last red is written, or its blue
    // would be overwritten.
    Engine::RunFor(0.05);
    EXPECT_TRUE(back);
    EXPECT_EQ(label->m_Color, Color(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(TweenTest, FadeChangesOnlyAlphaAndScaleTweensLocalScale) {
    auto* label = GameObject::Create("Label")->AddComponent<FakeLabel>();
    label->m_Color = {0.2f, 0.4f, 0.6f, 1.0f};
    Transform* thing = MakeObject();
    Tweens::Fade(label, 0.0f, 2.0f).SetEase(Ease::InCubic);
    Tweens::Scale(thing, 3.0f, 0.2f).SetEase(Ease::OutQuad);
    // Half of the fade's time under InCubic is 0.125 of the way, which leaves an alpha of 0.875.
    // The scale tween ended at 0.2 and its final value stays.
    Engine::RunFor(1.0);
    EXPECT_NEAR(label->m_Color.a, 0.875f, 1e-4f);
    EXPECT_NEAR(label->m_Color.g, 0.4f, 1e-6f);
    EXPECT_EQ(thing->LocalScale(), glm::vec3(3.0f));
    // Colour changed by the game meanwhile stays; only alpha is the fade's.
    label->m_Color.r = 0.9f;
    Engine::RunFor(1.0);
    EXPECT_FLOAT_EQ(label->m_Color.a, 0.0f);
    EXPECT_FLOAT_EQ(label->m_Color.r, 0.9f);
}

// Coloured like a UI graphic, without naming the tween interfaces.
class Swatch : public Behaviour {
public:
    Color GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    Color m_Color{1.0f};
};

TEST_F(TweenTest, ColourTweensTakeAnyColouredThingAndEndWithIt) {
    GameObject* marker = GameObject::Create("Marker");
    auto* swatch = marker->AddComponent<Swatch>();
    Material* material = marker->AddComponent<PrimitiveRenderer>()->GetMaterial();
    bool faded = false;
    Tweens::Fade(swatch, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::Fade(material, 0.0f, 3.0f).SetEase(Ease::Linear).OnComplete([&] { faded = true; });
    Engine::RunFor(0.5);
    EXPECT_NEAR(swatch->m_Color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(material->GetColor().a, 0.8333f, 1e-3f);
    // Killing the swatch's fade leaves the material's running: they are different targets,
    // although both hang on the same object.
    EXPECT_EQ(Tweens::Kill(swatch), 1);
    // The material goes with its renderer; its fade ends without a word.
    Object::Destroy(marker);
    Engine::RunFor(3.0);
    EXPECT_FALSE(faded);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, UiTextsFadeAndCountAndAreKilledByThemselves) {
    auto* money = GameObject::CreateUI("Money")->AddComponent<Text>();
    money->SetColor({1.0f, 0.8f, 0.0f, 1.0f});
    Tweens::Counter(money, 0, 20000, 1.0f);
    Tweens::Fade(money, 0.0f, 2.0f).SetEase(Ease::InCubic);
    // The counter finishes at 1.0 and is let go, so the Kill below finds the fade alone.
    Engine::RunFor(1.0);
    EXPECT_EQ(money->GetText(), "20,000");
    EXPECT_NEAR(money->GetColor().a, 0.875f, 1e-4f);
    EXPECT_EQ(Tweens::Kill(money), 1);
}

TEST_F(TweenTest, CounterWritesWholeNumbersWithOrWithoutSeparators) {
    auto* withCommas = GameObject::Create("A")->AddComponent<FakeLabel>();
    auto* plain = GameObject::Create("B")->AddComponent<FakeLabel>();
    Tweens::Counter(withCommas, 1000, 1234567, 1.0f).SetEase(Ease::Linear);
    Tweens::Counter(plain, 5000, 0, 1.0f, false).SetEase(Ease::Linear);
    // Halfway between 1000 and 1234567 lies 617783.5, shown as 617,784: the value is rounded, not
    // cut off.
    Engine::RunFor(0.5);
    EXPECT_EQ(withCommas->m_Text, "617,784");
    EXPECT_EQ(plain->m_Text, "2500");
    Engine::RunFor(0.5);
    EXPECT_EQ(withCommas->m_Text, "1,234,567");
    EXPECT_EQ(plain->m_Text, "0");

    // LLONG_MIN has no positive counterpart in a long long, so formatting it by negating the value
    // first would overflow.
    const std::pair<long long, const char*> formats[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {-1234, "-1,234"}, {1000000, "1,000,000"}, {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [value, text] : formats) {
        EXPECT_EQ(Tweens::FormatThousands(value), text);
    }
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
    Transform* a = MakeObject("A");
    Transform* b = MakeObject("B");
    auto* label = GameObject::Create("Label")->AddComponent<FakeLabel>();
    int completions = 0;
    int kills = 0;
    Tweens::MoveX(a, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Tweens::Scale(a, 2.0f, 1.0f).OnComplete([&] { ++completions; });
    Tweens::MoveX(b, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // Made through its colour interface, killed through the component: the same target.
    Tweens::Fade(label, 0.0f, 1.0f);

    Engine::RunFor(0.5);
    // Both tweens of a are counted, but just one of them has an OnKill callback, so kills is 1.
    // Without the completion flag Kill leaves the object where it is, here x = 5, and runs no
    // OnComplete.
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_EQ(Tweens::Kill(label), 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    const float alpha = label->m_Color.a;
    Engine::RunFor(1.0);
    EXPECT_NEAR(a->Position().x, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(label->m_Color.a, alpha);
    EXPECT_FLOAT_EQ(b->Position().x, 10.0f);
    EXPECT_EQ(completions, 1);

    // Killing with completion jumps to the end and reports it.
    Tweens::MoveX(a, -4.0f, 1.0f).OnComplete([&] { ++completions; });
    Engine::RunFor(0.1);
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_FLOAT_EQ(a->Position().x, -4.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, TweenOnADeletedObjectEndsSilently) {
    GameObject* object = GameObject::Create("Gone");
    auto* label = object->AddComponent<FakeLabel>();
    bool called = false;
    // One tween targets the transform and the other a component; destroying the object ends both,
    // and neither reports completion.
    Tweens::Move(object->GetTransform(), {5.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { called = true; });
    Tweens::Fade(label, 0.0f, 1.0f).OnComplete([&] { called = true; });
    Engine::RunFor(0.2);
    Object::Destroy(object);
    Engine::RunFor(2.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, ScaledTimeDrivesTweensUnlessTheyIgnoreIt) {
    Transform* scaled = MakeObject("Scaled");
    Transform* unscaled = MakeObject("Unscaled");
    Tweens::MoveX(scaled, 10.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::MoveX(unscaled, 10.0f, 1.0f).SetEase(Ease::Linear).SetIgnoreTimeScale(true);
    Time::SetTimeScale(0.5f);
    // RunFor counts unscaled seconds: at a scale of 0.5 the ordinary tween sees 0.5 of its 1.0 and
    // stands at 5, while the other one is done.
    Engine::RunFor(1.0);
    EXPECT_NEAR(scaled->Position().x, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(unscaled->Position().x, 10.0f);
}

TEST_F(TweenTest, ResetDropsEveryTweenAndANullTargetIsRefused) {
    LogCapture log;
    bool called = false;
    // The refused call still returns a tween, so the setters can be chained to it; it isn't among
    // the active ones counted below.
    Tweens::Move(nullptr, {1.0f, 0.0f, 0.0f}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { called = true; });
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tweens: Move on a null target"));
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float) { called = true; }).SetDelay(0.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // The reset falls within the delay of 0.5, so the value callback has not run before it and
    // must not run after.
    Engine::Reset(std::make_shared<ManualClock>(0.05));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Engine::RunFor(2.0);
    EXPECT_FALSE(called);
}

TEST_F(TweenTest, ATweenMadeByACompletionCallbackRunsFromThatMoment) {
    // Scale up, and when done, back down: the second tween starts at the first's end.
    Transform* thing = MakeObject();
    Tweens::Scale(thing, 3.0f, 0.2f).SetEase(Ease::Linear).OnComplete([thing] {
        Tweens::Scale(thing, 1.5f, 0.3f).SetEase(Ease::Linear);
    });
    Engine::RunFor(0.2);
    EXPECT_FLOAT_EQ(thing->LocalScale().x, 3.0f);
    // Half of the second tween has passed: 3 to 1.5 gives 2.25. If it had begun 0.05 late, the
    // scale would be 2.5 here.
    Engine::RunFor(0.15);
    EXPECT_NEAR(thing->LocalScale().x, 2.25f, 1e-4f);
    Engine::RunFor(0.15);
    EXPECT_FLOAT_EQ(thing->LocalScale().x, 1.5f);
}

} // namespace
