/*
 * Copies object trees with Object::Instantiate and compares each copy with its original. The first
 * test builds a three-level tree whose holders refer to objects inside and outside it, then
 * expects the inside references to lead to the copy's own objects. The second starts from a
 * component, places the copy under a parent and reads the callbacks from the fixture's journal.
 */
#include "EngineFixture.h"

#include "engine/ComponentRegistry.h"
#include "engine/Ref.h"

using namespace rb::engine;
using rb::engine::test::Recorder;

namespace {

// References of every kind the registry remaps.
struct Holder : Behaviour {
    Ref<GameObject> Target;
    Transform* Anchor = nullptr;
    Holder* Peer = nullptr;
    std::vector<Ref<GameObject>> Many;
    int Count = 0;
};

class InstantiateTest : public rb::engine::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registration follows the base set-up and names the same five fields that the clone test
        // compares afterwards.
        ComponentRegistry::Register<Holder>("TestHolder")
            .Field("Target", &Holder::Target)
            .Field("Anchor", &Holder::Anchor)
            .Field("Peer", &Holder::Peer)
            .Field("Many", &Holder::Many)
            .Field("Count", &Holder::Count);
    }
};

TEST_F(InstantiateTest, ReferencesInsideTheCloneNameTheCloneAndOthersStay) {
    auto* outside = GameObject::Create("Outside");
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child", root->GetTransform());
    auto* hidden = GameObject::Create("Hidden", child->GetTransform());
    hidden->SetActive(false);
    auto* rootHolder = root->AddComponent<Holder>();
    auto* childHolder = child->AddComponent<Holder>();
    rootHolder->Target = child;
    rootHolder->Anchor = hidden->GetTransform();
    rootHolder->Peer = childHolder;
    // One list mixes a target outside the tree with one inside it, so remapping has to be decided
    // per element.
    rootHolder->Many = {Ref<GameObject>(outside), Ref<GameObject>(hidden)};
    rootHolder->Count = 7;
    // The two holders point at each other, so whichever is copied first refers to one that is
    // copied later.
    childHolder->Peer = rootHolder;

    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    GameObject* clone = Object::Instantiate(root, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, root);
    auto* cloneHolder = clone->GetComponent<Holder>();
    GameObject* cloneChild = clone->GetTransform()->Find("Child")->GetGameObject();
    GameObject* cloneHidden = clone->GetTransform()->Find("Child/Hidden")->GetGameObject();
    EXPECT_EQ(cloneHolder->Target.Get(), cloneChild);
    EXPECT_EQ(cloneHolder->Anchor, cloneHidden->GetTransform());
    EXPECT_EQ(cloneHolder->Peer, cloneChild->GetComponent<Holder>());
    EXPECT_EQ(cloneChild->GetComponent<Holder>()->Peer, cloneHolder);
    EXPECT_EQ(cloneHolder->Many[0].Get(), outside) << "a reference out of the tree keeps its target";
    EXPECT_EQ(cloneHolder->Many[1].Get(), cloneHidden);
    EXPECT_EQ(cloneHolder->Count, 7);
    EXPECT_FALSE(cloneHidden->ActiveSelf());
    EXPECT_EQ(clone->Name(), "Root");

    EXPECT_EQ(rootHolder->Target.Get(), child) << "the original is untouched";
    EXPECT_FLOAT_EQ(clone->GetTransform()->Position().x, 5.0f);
    EXPECT_FLOAT_EQ(root->GetTransform()->Position().x, 0.0f);
}

TEST_F(InstantiateTest, AComponentCloneUnderAParent) {
    auto* parent = GameObject::Create("Parent");
    parent->GetTransform()->SetPosition({0, 10, 0});
    auto* original = GameObject::Create("Original");
    original->GetTransform()->SetLocalPosition({1, 0, 0});
    auto* recorder = original->AddComponent<Recorder>(&journal, "R");

    Recorder* copy = Object::Instantiate(recorder, parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, recorder);
    EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
    // The parent stands at y = 10 and the original's local pose is (1, 0, 0), so the copy ends at
    // (1, 10, 0). Keeping the world pose instead would leave y at 0.
    EXPECT_FLOAT_EQ(copy->GetTransform()->Position().y, 10.0f) << "the local pose is kept under the parent";
    EXPECT_EQ(copy->Label, "R") << "copyable components copy their fields";

    // The first pair comes from AddComponent on the original and the second from the clone, which
    // writes to the same journal under the same label.
    EXPECT_EQ(journal, (std::vector<std::string>{"R.Awake", "R.OnEnable", "R.Awake", "R.OnEnable"}))
        << "a live clone is awoken like any new object";
}

} // namespace
