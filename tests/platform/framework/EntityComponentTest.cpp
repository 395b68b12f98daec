/*
 * Checks the life of an entity: requested, loaded, shown, updated, attached, hidden, and then
 * reused or destroyed. RecordingLogic writes a line for its callbacks and the fixture's event
 * handlers write to the same list, so a test can compare the exact order of direct callbacks and
 * queued events. Show only starts a load, so a test has to run a frame before the entity exists.
 * Event lines appear later than the callbacks that caused them, because events wait for a later
 * update.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/entity/EntityComponent.h"
#include "framework/entity/EntityEvents.h"

namespace rb::framework::testing {
namespace {

// Lets logic objects, which the entity component creates itself, reach the list of the running
// test. SetUp points it at m_Calls, and Record writes through it without a null check, so it must
// be set before a RecordingLogic callback runs.
std::vector<std::string>* g_Calls = nullptr;

class RecordingLogic : public EntityLogic {
public:
    // The base call comes first, and Id() and EntityName() are read after it. The cast throws
    // std::bad_any_cast unless the user data holds exactly a std::string.
    void OnInit(const std::any& userData) override {
        EntityLogic::OnInit(userData);
        Record("init " + std::to_string(Id()) + " " + EntityName() + " " + std::any_cast<std::string>(userData));
    }
    void OnShow(const std::any& userData) override {
        EntityLogic::OnShow(userData);
        Record("show " + std::to_string(Id()));
    }
    void OnHide(bool isShutdown, const std::any& userData) override {
        EntityLogic::OnHide(isShutdown, userData);
        Record("hide " + std::to_string(Id()) + (isShutdown ? " shutdown" : ""));
    }
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override {
        EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
        // Just the first update is recorded, so the expected lists do not depend on how many
        // frames a test runs. The flag is not cleared on hide, so a reused instance records no
        // update line.
        if (!Updated) {
            Record("update " + std::to_string(Id()));
        }
        Updated = true;
    }
    // Runs on the parent, while OnAttachTo runs on the child; the different wording, "attached"
    // and "attach", keeps the two apart in the list.
    void OnAttached(EntityLogic* child, engine::Transform* parentTransform, const std::any& userData) override {
        EntityLogic::OnAttached(child, parentTransform, userData);
        Record("attached " + std::to_string(child->Id()) + " to " + std::to_string(Id()));
    }
    void OnAttachTo(EntityLogic* parent, engine::Transform* parentTransform, const std::any& userData) override {
        EntityLogic::OnAttachTo(parent, parentTransform, userData);
        Record("attach " + std::to_string(Id()) + " to " + std::to_string(parent->Id()));
    }
    bool Updated = false;

private:
    static void Record(const std::string& line) { g_Calls->push_back(line); }
};

class EntityComponentTest : public FrameworkFixture {
protected:
    // The base SetUp must run first, since m_Object and the subscriptions come from it.
    void SetUp() override {
        FrameworkFixture::SetUp();
        g_Calls = &m_Calls;
        m_Entities = m_Object->AddComponent<EntityComponent>();
        // After the name come the release interval, the number of idle instances kept, the expire
        // time and the priority. The values of 60 keep release out of the way in tests that do not
        // deal with it.
        ASSERT_TRUE(m_Entities->AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1));
        WriteTemplate("Assets/ProjectRes/Entity/Role.mold", "Role");
        Subscribe<ShowEntitySuccessEventArgs>(
            [this](const auto& e) { m_Calls.push_back("event shown " + std::to_string(e.Entity->Id())); });
        Subscribe<ShowEntityFailureEventArgs>([this](const auto& e) {
            m_Calls.push_back("event failed " + std::to_string(e.EntityId) + " " + e.EntityGroupName);
        });
        Subscribe<HideEntityCompleteEventArgs>(
            [this](const auto& e) { m_Calls.push_back("event hidden " + std::to_string(e.EntityId)); });
    }
    void TearDown() override {
        g_Calls = nullptr;
        FrameworkFixture::TearDown();
    }
    void Show(int id, const std::string& asset = "Assets/ProjectRes/Entity/Role.mold",
              const std::string& group = "PawnEntityGroup") {
        // The data is wrapped as a std::string explicitly; a bare literal would be stored as a
        // const char* and fail the cast in OnInit.
        m_Entities->ShowEntity<RecordingLogic>(id, asset, group, std::any(std::string("data")));
    }

    EntityComponent* m_Entities = nullptr;
    std::vector<std::string> m_Calls;
};

// Adding a group under a name already taken returns false. The entity can be looked up only once a
// frame has finished its load, and IsLoadingEntity covers the time between.
TEST_F(EntityComponentTest, AnEntityIsAbsentUntilItsAssetLoadsAndRunsItsCallbacksInOrder) {
    EXPECT_FALSE(m_Entities->AddEntityGroup("PawnEntityGroup", 1, 1, 1, 1));
    Show(3);
    EXPECT_EQ(m_Entities->GetEntity(3), nullptr);
    EXPECT_TRUE(m_Entities->IsLoadingEntity(3));
    Frame();
    Entity* entity = m_Entities->GetEntity(3);
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(m_Entities->IsLoadingEntity(3));
    ASSERT_NE(entity->Handle(), nullptr);
    EXPECT_TRUE(entity->Handle()->IsLive());
    EXPECT_EQ(entity->Handle()->Name(), "Role");
    EXPECT_EQ(entity->EntityGroupName(), "PawnEntityGroup");
    EXPECT_EQ(entity->Logic()->Id(), 3);
    Frame(2);
    // Hiding takes effect at once, so the lookup below already gives null; the matching event
    // needs the next frame.
    m_Entities->HideEntity(3, std::string("bye"));
    EXPECT_EQ(m_Entities->GetEntity(3), nullptr);
    Frame();
    // The show event is queued, so it arrives after the entity's first update.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"init 3 Role data", "show 3", "update 3", "event shown 3", "hide 3",
                                                 "event hidden 3"}));
}

// Entity 2 is shown second but its group has priority 5, so it updates before the others. The two
// groups with priority 1 follow in the order they were added, Pawn and then Prop.
TEST_F(EntityComponentTest, EntitiesOfHigherPriorityGroupsUpdateFirst) {
    ASSERT_TRUE(m_Entities->AddEntityGroup("EffectEntityGroup", 60, 60, 60, 5));
    ASSERT_TRUE(m_Entities->AddEntityGroup("PropEntityGroup", 60, 60, 60, 1));
    Show(1);
    Show(2, "Assets/ProjectRes/Entity/Role.mold", "EffectEntityGroup");
    Show(3, "Assets/ProjectRes/Entity/Role.mold", "PropEntityGroup");
    Frame();
    std::vector<std::string> updates;
    for (const std::string& call : m_Calls) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (call.rfind("update", 0) == 0) {
            updates.push_back(call);
        }
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"update 2", "update 1", "update 3"}));
}

TEST_F(EntityComponentTest, HidingWhileLoadingCancelsTheLoadAndTheIdCanBeShownAgain) {
    Show(1);
    m_Entities->HideEntity(1);
    Frame(2);
    EXPECT_EQ(m_Entities->GetEntity(1), nullptr);
    // A cancelled load leaves no trace: neither a callback nor a hidden event, even after two
    // frames.
    EXPECT_TRUE(m_Calls.empty());

    Show(1);
    Show(2);
    m_Entities->HideAllLoadingEntities();
    // Id 1 is requested again right after its load was cancelled. The count of 1 below shows that
    // the cancelled request did not produce a second entity.
    Show(1);
    Frame();
    EXPECT_NE(m_Entities->GetEntity(1), nullptr);
    EXPECT_EQ(m_Entities->GetEntity(2), nullptr);
    EXPECT_EQ(m_Entities->EntityCount(), 1);
}

TEST_F(EntityComponentTest, BadRequestsFailWithAnEvent) {
    Show(1);
    Show(1);
    Show(2, "Assets/ProjectRes/Entity/Missing.mold");
    Show(3, "Assets/ProjectRes/Entity/Role.mold", "NoGroup");
    // Two frames are needed. The duplicate id and the unknown group fail inside Show, so their
    // events are delivered in the first frame, ahead of the load of entity 1. The missing asset is
    // noticed only when its load is handled, so that event comes last, in the second frame.
    Frame(2);
    EXPECT_EQ(m_Calls,
              (std::vector<std::string>{"event failed 1 PawnEntityGroup", "event failed 3 NoGroup", "init 1 Role data",
                                        "show 1", "update 1", "event shown 1", "event failed 2 PawnEntityGroup"}));
}

TEST_F(EntityComponentTest, HiddenInstancesAreReusedWithinCapacityAndReleasedAfterTheirExpireTime) {
    // Released every second once idle for 5; one kept at most; a group that keeps none.
    ASSERT_TRUE(m_Entities->AddEntityGroup("Small", 1, 1, 5, 1));
    ASSERT_TRUE(m_Entities->AddEntityGroup("None", 1, 0, 5, 1));
    const std::string role = "Assets/ProjectRes/Entity/Role.mold";
    WriteTemplate("Assets/ProjectRes/Entity/Coin.mold", "Coin");
    auto kept = [this] { return m_Entities->GetEntityGroup("Small")->Instances.size(); };

    Show(1, role, "Small");
    Frame();
    // The Ref turns false once its object is destroyed, which is how this test tells a kept
    // instance from a released one.
    engine::Ref<engine::GameObject> first(m_Entities->GetEntity(1)->Handle());
    m_Entities->HideEntity(1);
    Frame();
    ASSERT_TRUE(first) << "kept, not destroyed";
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(kept(), 1u);

    m_Calls.clear();
    Show(2, role, "Small");
    Show(3, "Assets/ProjectRes/Entity/Coin.mold", "Small");
    Frame(2);
    EXPECT_EQ(m_Entities->GetEntity(2)->Handle(), first.Get());
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(m_Entities->GetEntity(2)->Logic()->Id(), 2);
    EXPECT_NE(m_Entities->GetEntity(3)->Handle(), first.Get()) << "only the same asset reuses an instance";
    // There is no "init 2", because the instance was already initialised as entity 1, and no
    // "update 2", because its Updated flag is still true from then.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"show 2", "init 3 Coin data", "show 3", "update 3", "event shown 2",
                                                 "event shown 3"}))
        << "a reused instance is shown again, not initialised again";

    engine::Ref<engine::GameObject> coin(m_Entities->GetEntity(3)->Handle());
    // The order matters: the Role instance is hidden first and so is the older one when the group,
    // which keeps one, has two idle instances.
    m_Entities->HideEntity(2);
    m_Entities->HideEntity(3);
    Frame();
    EXPECT_EQ(kept(), 1u);
    EXPECT_FALSE(first) << "the oldest goes when the group is over capacity";
    ASSERT_TRUE(coin);

    // Idle for 4 seconds is under the expire time of 5, so the coin stays. After 2.5 more it has
    // been idle for 6.5, past 5 plus a release interval of 1.
    engine::Engine::RunFor(4.0);
    EXPECT_TRUE(coin);
    engine::Engine::RunFor(2.5);
    EXPECT_FALSE(coin) << "idle past the expire time";
    EXPECT_EQ(kept(), 0u);

    Show(4, role, "None");
    Frame();
    engine::Ref<engine::GameObject> unkept(m_Entities->GetEntity(4)->Handle());
    m_Entities->HideEntity(4);
    Frame();
    EXPECT_FALSE(unkept);
}

// Entity 2 becomes the child of 1, so hiding must reach 2 before 1. No frame runs after the hide,
// which is why the expected list has no "event hidden" lines.
TEST_F(EntityComponentTest, AttachedChildrenFollowTheirParentAndHideWithIt) {
    Show(1);
    Show(2);
    Frame();
    m_Calls.clear();
    ASSERT_TRUE(m_Entities->AttachEntity(2, 1));
    // Entity 2 is already below 1, so the reverse request is refused and must add no lines to the
    // list.
    EXPECT_FALSE(m_Entities->AttachEntity(1, 2)) << "no cycles";
    EXPECT_EQ(m_Entities->GetEntity(2)->Handle()->GetTransform()->Parent(),
              m_Entities->GetEntity(1)->Handle()->GetTransform());
    m_Entities->HideAllLoadedEntities();
    EXPECT_EQ(m_Entities->EntityCount(), 0);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"attached 2 to 1", "attach 2 to 1", "hide 2", "hide 1"}));
}

} // namespace
} // namespace rb::framework::testing
