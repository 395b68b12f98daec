/*
 * Checks the order in which the engine calls behaviours within a frame and across activation,
 * reparenting and destruction. Recorder components append the callbacks they receive to the
 * fixture's journal; a test arranges objects, steps the engine by whole frames of a manual clock,
 * then takes the journal and compares it. Taking also empties it, so an expectation covers just
 * what happened since the previous take.
 */
#include "EngineFixture.h"

#include "engine/Time.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace rb::engine;
using rb::engine::test::Recorder;

namespace {

class CallbackOrderTest : public rb::engine::test::EngineTest {
protected:
    void SetUp() override {
        // The base set-up resets the engine, so the step has to be set after it, or the fresh
        // clock's 1/60 s would apply.
        EngineTest::SetUp();
        // 0.05 s frames hold two and a half fixed steps: the second frame runs three of them.
        Engine::GetManualClock()->SetStep(0.05);
    }

    // Awake and OnEnable run inside AddComponent when the object is active, so the journal and
    // label go in through the constructor; set afterwards, those two callbacks would be missed.
    Recorder* Make(const std::string& label, Transform* parent = nullptr) {
        return GameObject::Create(label, parent)->AddComponent<Recorder>(&journal, label);
    }

    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(journal);
        return taken;
    }
};

TEST_F(CallbackOrderTest, PhasesRunInFrameOrderAndStartOnlyOnce) {
    Recorder* a = Make("A");
    Make("B");
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));

    // Queued before the first frame, this call runs after that frame's fixed steps and ahead of
    // Update, while the zero-delay timer below waits until LateUpdate is done.
    a->RunNextFrame([&] { journal.push_back("next-frame"); });
    a->Invoke("Timer", 0.0f, [&] { journal.push_back("invoke"); });
    Engine::Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate",
                                                "B.FixedUpdate", "next-frame", "A.Update", "B.Update", "A.LateUpdate",
                                                "B.LateUpdate", "invoke"}));

    // The first frame used two 0.02 s steps of its 0.05 s and left 0.01 s; with the new 0.05 s
    // that makes 0.06 s, so three steps run.
    Engine::Frame();
    const auto second = Take();
    EXPECT_EQ(std::count(second.begin(), second.end(), "A.FixedUpdate"), 3);
    EXPECT_EQ(std::count(second.begin(), second.end(), "A.Start"), 0);
    EXPECT_EQ(second.back(), "B.LateUpdate");
}

// Next-frame calls run after the fixed steps, so those queued by the input hook, Start and
// FixedUpdate come before that point in the same frame and must still be held back until the next
// one.
TEST_F(CallbackOrderTest, NextFrameCallsQueuedAnywhereInAFrameRunInTheNextFrame) {
    // The input hook, Start, a fixed step and Update each queue once in the first frame; a call queued by a
    // next-frame call waits one frame more.
    struct Queuer : Behaviour {
        std::vector<std::string>* Journal = nullptr;
        bool bFixedQueued = false;
        void Queue(const std::string& from) {
            RunNextFrame([this, from] {
                Journal->push_back("from " + from + " in frame " + std::to_string(Time::FrameCount()));
            });
        }
        void Start() override { Queue("Start"); }
        void FixedUpdate() override {
            if (!bFixedQueued) {
                bFixedQueued = true;
                Queue("FixedUpdate");
            }
        }
        void Update() override {
            if (Time::FrameCount() == 1) {
                Queue("Update");
            }
        }
    };
    auto* queuer = GameObject::Create("Q")->AddComponent<Queuer>();
    queuer->Journal = &journal;
    Make("Later");
    Engine::AddHook(FramePhase::Input, [&] {
        if (Time::FrameCount() == 1) {
            queuer->Queue("input");
            Engine::RunNextFrame([&] {
                journal.push_back("from a next-frame call in frame " + std::to_string(Time::FrameCount()));
                // Queued while the calls of frame 2 are being run, so it belongs to frame 3.
                Engine::RunNextFrame(
                    [&] { journal.push_back("chained in frame " + std::to_string(Time::FrameCount())); });
            });
        }
    });
    Take();
    Engine::Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Later.Start", "Later.FixedUpdate", "Later.FixedUpdate", "Later.Update",
                                                "Later.LateUpdate"}));
    Engine::Frame();
    // The calls come out in the order they were queued: input hook, then Start, the fixed step and
    // Update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Later.FixedUpdate", "Later.FixedUpdate", "Later.FixedUpdate",
                                                "from input in frame 2", "from a next-frame call in frame 2",
                                                "from Start in frame 2", "from FixedUpdate in frame 2",
                                                "from Update in frame 2", "Later.Update", "Later.LateUpdate"}));
    Engine::Frame();
    const auto third = Take();
    EXPECT_EQ(std::count(third.begin(), third.end(), "chained in frame 3"), 1);
}

TEST_F(CallbackOrderTest, ActivationEnablingAndDestructionCallbacks) {
    auto* object = GameObject::Create("A");
    // Deactivated before the component is added, so AddComponent does not call Awake; the first
    // activation does, followed by OnEnable.
    object->SetActive(false);
    object->AddComponent<Recorder>(&journal, "A");
    EXPECT_TRUE(Take().empty()) << "an inactive object is not awoken";

    Engine::Frame();
    EXPECT_TRUE(Take().empty());

    object->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    object->GetComponent<Recorder>()->SetEnabled(false);
    object->GetComponent<Recorder>()->SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable", "A.OnEnable"}));

    Engine::Frame();
    EXPECT_EQ(Take().front(), "A.Start");

    object->SetActive(false);
    object->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable", "A.OnEnable"})) << "Awake and Start come once";

    // Destroyed during the frame: it still runs nothing more, and goes after the timers.
    object->GetComponent<Recorder>()->Invoke("Late", 0.0f, [&] { journal.push_back("invoke"); });
    Recorder* other = Make("B");
    Take();
    // Next-frame calls precede Update, so A is marked before its turn: it gets no Update in this
    // very frame, and its zero-delay timer, due after LateUpdate, is dropped too.
    other->RunNextFrame([&] {
        Object::Destroy(object);
        journal.push_back("destroy requested");
    });
    Engine::Frame();
    const auto frame = Take();
    const std::vector<std::string> tail(frame.end() - 2, frame.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "A.Update"), 0);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "invoke"), 0) << "timers die with their owner";
}

TEST_F(CallbackOrderTest, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        std::vector<std::string>* Journal = nullptr;
        void Update() override {
            // The pointer doubles as a one-shot flag: it is nulled after the first spawn, so the
            // second frame creates no further object.
            if (Journal != nullptr) {
                GameObject::Create("Late")->AddComponent<Recorder>(Journal, "Late");
                Journal = nullptr;
            }
        }
    };
    GameObject::Create("Spawner")->AddComponent<Spawner>()->Journal = &journal;
    Engine::Frame();
    // Awake and OnEnable come at once, inside the spawner's Update, but Start, Update and even
    // LateUpdate are held until the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
    Engine::Frame();
    const auto next = Take();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), "Late.Start");
    EXPECT_NE(std::find(next.begin(), next.end(), "Late.Update"), next.end());
}

TEST_F(CallbackOrderTest, UpdatesFollowEveryChangeOfActiveParentsAndDestruction) {
    GameObject* parent = GameObject::Create("P");
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    Recorder* child = Make("C", parent->GetTransform());
    Engine::Frame();
    const auto updatesNextFrame = [&] {
        Take();
        Engine::Frame();
        const auto frame = Take();
        return std::count(frame.begin(), frame.end(), "C.Update");
    };
    struct Step {
        const char* Name;
        std::function<void()> Change;
        long Updates;
    };
    // The steps build on each other: a change starts from the hierarchy the former one left, so
    // their order matters. In the copy step the child itself stays an active root and keeps its
    // one update.
    const Step steps[] = {
        {"under an active parent", [] {}, 1},
        {"the parent deactivated", [&] { parent->SetActive(false); }, 0},
        {"the parent activated", [&] { parent->SetActive(true); }, 1},
        {"moved under an inactive object", [&] { child->GetTransform()->SetParent(hidden->GetTransform()); }, 0},
        {"made a root", [&] { child->GetTransform()->SetParent(nullptr); }, 1},
        {"a copy under an inactive object",
         [&] { Object::Instantiate(child->GetGameObject(), hidden->GetTransform()); }, 1},
        {"back under the parent", [&] { child->GetTransform()->SetParent(parent->GetTransform()); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        EXPECT_EQ(updatesNextFrame(), step.Updates);
        EXPECT_EQ(child->GetGameObject()->ActiveInHierarchy(), step.Updates == 1);
    }

    // The parent destroyed before the updates: the child, still under it, gets none that frame.
    Take();
    // This recorder has no journal and writes nothing; it is there to destroy the parent from a
    // next-frame call, which comes before the updates.
    GameObject::Create("Destroyer")->AddComponent<Recorder>()->RunNextFrame([&] { Object::Destroy(parent); });
    Engine::Frame();
    const auto frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "C.Update"), 0);
    EXPECT_EQ(frame.back(), "C.OnDestroy");
}

TEST_F(CallbackOrderTest, BehavioursWithoutSomeCallbacksStillGetTheOthersWhileOthersComeAndGo) {
    struct LateOnly : Behaviour {
        int Calls = 0;
        void LateUpdate() override { ++Calls; }
    };
    std::vector<LateOnly*> late;
    for (int i = 0; i < 4; ++i) {
        late.push_back(GameObject::Create("Late")->AddComponent<LateOnly>());
    }
    Make("Full");
    Engine::RunFrames(2);
    Object::Destroy(late[1]->GetGameObject());
    Engine::Frame();
    late[3]->SetEnabled(false);
    auto* added = GameObject::Create("Added")->AddComponent<LateOnly>();
    Take();
    Engine::RunFrames(2);
    // Two frames, one more, then two: 5. The one disabled after the third frame stays at 3, and
    // the one added then has just the last 2.
    EXPECT_EQ(late[0]->Calls, 5);
    EXPECT_EQ(late[2]->Calls, 5);
    EXPECT_EQ(late[3]->Calls, 3);
    EXPECT_EQ(added->Calls, 2);
    const auto frames = Take();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "Full.Update"), 2);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "Full.LateUpdate"), 2);
}

TEST_F(CallbackOrderTest, TimeFollowsTheManualClockAndTheScale) {
    Engine::RunFor(1.0);
    EXPECT_EQ(Time::FrameCount(), 20);
    EXPECT_NEAR(Time::SinceStartPrecise(), 1.0, 1e-9);
    // At half scale a frame of 0.05 s advances game time by 0.025 s to 1.025, while real time goes
    // on by the full step to 1.05.
    Time::SetTimeScale(0.5f);
    Engine::Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.025f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
    EXPECT_NEAR(Time::SinceStartPrecise(), 1.025, 1e-9);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 1.05f);

    int frames = 0;
    // The condition is tested before a frame is run: it holds at the fourth test, after three
    // frames or 0.15 s. The next wait times out after 0.5 s of unscaled time, ten frames, although
    // game time moves half as far.
    EXPECT_TRUE(Engine::RunUntil([&] { return ++frames > 3; }, 10.0));
    EXPECT_FALSE(Engine::RunUntil([] { return false; }, 0.5));
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.05 + 0.15 + 0.5, 1e-5);

    // Bounded by the wall clock, for waits on real sockets; game time still moves by the manual step.
    const int before = Time::FrameCount();
    frames = 0;
    EXPECT_TRUE(Engine::RunUntilReal([&] { return ++frames > 2; }, 30.0));
    EXPECT_EQ(Time::FrameCount(), before + 2);
    EXPECT_FALSE(Engine::RunUntilReal([] { return false; }, 0.0));
}

} // namespace
