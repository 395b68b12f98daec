/*
 * Checks when destroyed objects and components really go away: searches by name lose them at once,
 * while parent links and references last until the end of the frame. The tests watch through Ref
 * handles, which turn null on deletion, and through the journal that recorders fill. A frame has
 * to run between a destroy request and the check that the object is gone.
 */
#include "EngineFixture.h"

#include "engine/Ref.h"

using namespace rb::engine;
using rb::engine::test::Recorder;

namespace {

using DestroyTest = rb::engine::test::EngineTest;

TEST_F(DestroyTest, AWalkOverChildrenSeesEveryChildAndTheyGoAtTheEndOfTheFrame) {
    auto* parent = GameObject::Create("Parent");
    std::vector<Ref<GameObject>> children;
    for (const char* name : {"A", "B", "C", "D"}) {
        auto* child = GameObject::Create(name, parent->GetTransform());
        child->AddComponent<Recorder>(&journal, name);
        children.emplace_back(child);
    }
    // Drops the Awake and OnEnable entries, so what remains comes from the destruction.
    journal.clear();

    std::vector<std::string> seen;
    // Counting up by index works because Destroy leaves the child list as it is; were children
    // unlinked at once, this walk would skip B and D.
    for (int i = 0; i < parent->GetTransform()->ChildCount(); ++i) {
        GameObject* child = parent->GetTransform()->GetChild(i)->GetGameObject();
        seen.push_back(child->Name());
        Object::Destroy(child);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 4) << "nothing is unlinked before the frame ends";
    EXPECT_TRUE(children[0]->IsDestroying());

    Engine::Frame();
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 0);
    for (const auto& child : children) {
        EXPECT_FALSE(child) << "a reference turns null once the object is deleted";
    }
    // Every OnDisable, then every OnDestroy, and no Update for what was already destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.OnDisable", "B.OnDisable", "C.OnDisable", "D.OnDisable",
                                                 "A.OnDestroy", "B.OnDestroy", "C.OnDestroy", "D.OnDestroy"}));
}

TEST_F(DestroyTest, DestroyingARootTakesItsSubtreeAndAComponentGoesAlone) {
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child", root->GetTransform());
    Ref<GameObject> grandchild = GameObject::Create("Grandchild", child->GetTransform());
    auto* keep = GameObject::Create("Keep");
    Ref<Recorder> lone = keep->AddComponent<Recorder>();

    Object::Destroy(root);
    Object::Destroy(lone.Get());
    EXPECT_EQ(GameObject::Find("Root"), nullptr) << "a destroyed object is no longer found";
    Engine::Frame();
    // Two levels below the root, with no destroy request of its own.
    EXPECT_FALSE(grandchild);
    EXPECT_FALSE(lone);
    EXPECT_EQ(keep->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("Keep"), keep);
}

TEST_F(DestroyTest, DelayedDestructionWaitsForScaledTime) {
    Ref<GameObject> object = GameObject::Create("Later");
    Object::Destroy(object.Get(), 0.5f);
    // 0.45 s falls short of the 0.5 s delay; the further 0.1 s makes 0.55 s and passes it.
    Engine::RunFor(0.45);
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->IsDestroying()) << "it keeps working until the delay is over";
    Engine::RunFor(0.1);
    EXPECT_FALSE(object);
}

} // namespace
