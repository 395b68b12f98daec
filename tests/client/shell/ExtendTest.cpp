/*
 * Checks a component-wise vector product and the removal of a transform's children with one
 * exception. Removal is deferred, so the second test counts the children before and after running
 * a frame.
 */
#include "shell/Extend.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

using namespace rb::engine;

namespace {

TEST(ExtendTest, MulIsComponentWise) {
    // 1 * 4 = 4, -2 * 5 = -10 and 3 * 0.5 = 1.5.
    EXPECT_EQ(rb::Extend::Mul({1, -2, 3}, {4, 5, 0.5f}), glm::vec3(4, -10, 1.5f));
}

TEST(ExtendTest, DestroyChildsKeepsTheExcludedChildAndSeesEveryOther) {
    Engine::Reset();
    GameObject* root = GameObject::Create("Root");
    GameObject* a = GameObject::Create("A", root->GetTransform());
    GameObject* keep = GameObject::Create("Keep", root->GetTransform());
    GameObject::Create("B", root->GetTransform());
    GameObject::Create("Grandchild", a->GetTransform());

    rb::Extend::DestroyChilds(root->GetTransform(), keep);
    EXPECT_EQ(root->GetTransform()->ChildCount(), 3); // destruction waits for the end of the frame
    Engine::RunFrames(1);
    // Three direct children less A and B leaves one; Grandchild hangs under A and does not count
    // for the root.
    ASSERT_EQ(root->GetTransform()->ChildCount(), 1);
    EXPECT_EQ(root->GetTransform()->GetChild(0)->GetGameObject(), keep);

    // A null parent must be accepted without a crash.
    rb::Extend::DestroyChilds(nullptr, nullptr);
    Engine::Reset();
}

} // namespace
