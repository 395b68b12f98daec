/*
 * Checks the engine's lookups: objects by type and tag across the scene, components up and down
 * the hierarchy, and repeated GetComponent queries on one object. Markers carry distinct ids, and
 * the tests read the id back to tell which component a search chose. Searches by type and through
 * children leave out inactive objects unless the caller passes true, and scene searches drop
 * objects marked for destruction straight away.
 */
#include "EngineFixture.h"

#include "engine/RectTransform.h"

using namespace rb::engine;

namespace {

using FindTest = rb::engine::test::EngineTest;

struct Marker : Behaviour {
    int Id = 0;
};
struct DerivedMarker : Marker {};

TEST_F(FindTest, ObjectsOfATypeAndByTagSkipInactiveAndDestroyedOnes) {
    auto* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<Marker>()->Id = 1;
    hidden->SetActive(false);
    auto* shown = GameObject::Create("Shown");
    shown->AddComponent<DerivedMarker>()->Id = 2;
    shown->SetTag("Player");
    auto* doomed = GameObject::Create("Doomed");
    // Not destroyed directly: this marker and the tagged object below must vanish from the
    // searches because their parent is doomed, before a frame has run.
    GameObject::Create("Inside", doomed->GetTransform())->AddComponent<Marker>()->Id = 3;
    GameObject::Create("Tagged", doomed->GetTransform())->SetTag("Player");
    Object::Destroy(doomed);

    ASSERT_NE(Object::FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(Object::FindObjectOfType<Marker>()->Id, 2) << "derived types count";
    EXPECT_EQ(Object::FindObjectOfType<Marker>(true)->Id, 1);
    EXPECT_EQ(Object::FindObjectsOfType<Marker>(true).size(), 2u) << "a doomed subtree is not found";
    EXPECT_EQ(Object::FindObjectOfType<DerivedMarker>()->Id, 2);

    EXPECT_EQ(GameObject::FindWithTag("Player"), shown);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), nullptr);
    EXPECT_TRUE(shown->CompareTag("Player"));
}

TEST_F(FindTest, ComponentsInChildrenAndParents) {
    auto* root = GameObject::Create("Root");
    root->AddComponent<Marker>()->Id = 1;
    auto* off = GameObject::Create("Off", root->GetTransform());
    off->SetActive(false);
    auto* offChild = GameObject::Create("OffChild", off->GetTransform());
    offChild->AddComponent<DerivedMarker>()->Id = 2;
    auto* on = GameObject::Create("On", root->GetTransform());
    on->AddComponent<DerivedMarker>()->Id = 3;

    // Off is inactive and takes OffChild with it, so the search passes on to On; with inactive
    // objects included, Off is the earlier sibling and its child wins.
    EXPECT_EQ(root->GetComponentInChildren<DerivedMarker>()->Id, 3);
    EXPECT_EQ(root->GetComponentInChildren<DerivedMarker>(true)->Id, 2) << "depth first in sibling order";
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 3u);
    EXPECT_EQ(off->GetComponentInChildren<Marker>(), nullptr) << "an inactive object finds nothing by default";
    EXPECT_EQ(offChild->GetComponentInParent<Marker>()->Id, 2) << "the object itself comes first";
    EXPECT_EQ(on->GetComponent<Marker>()->GetComponentInParent<Behaviour>(), on->GetComponent<Marker>());
    // Neither the new object nor Off has a marker, so the walk upwards ends at Root.
    EXPECT_EQ(GameObject::Create("Alone", off->GetTransform())->GetComponentInParent<Marker>()->Id, 1);
}

TEST_F(FindTest, GetComponentAnswersFollowAddsAndRemovals) {
    struct Counted {
        virtual ~Counted() = default;
        virtual int Count() const = 0;
    };
    // The interface second, so its pointer differs from the component's.
    struct Counter : Behaviour, Counted {
        int Count() const override { return 7; }
    };
    auto* object = GameObject::Create("Object");
    // This miss and the one for Counted below come before the matching add; a remembered null
    // would make the later queries fail.
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    auto* marker = object->AddComponent<DerivedMarker>();
    EXPECT_EQ(object->GetComponent<Marker>(), marker) << "an answer of none is not kept past an add";
    EXPECT_EQ(object->GetComponent<Counted>(), nullptr);
    object->AddComponent<Counter>();
    // Counted is no component type; the lookup has to find the component that also implements it
    // and return the adjusted pointer.
    ASSERT_NE(object->GetComponent<Counted>(), nullptr);
    EXPECT_EQ(object->GetComponent<Counted>()->Count(), 7);

    Object::Destroy(marker);
    EXPECT_EQ(object->GetComponent<Marker>(), marker) << "it works until the end of the frame";
    Engine::Frame();
    EXPECT_EQ(object->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(object->GetComponent<Counted>()->Count(), 7);
    Transform* plain = object->GetComponent<Transform>();
    Transform* rect = object->MakeRectTransform();
    EXPECT_NE(rect, plain);
    EXPECT_EQ(object->GetComponent<Transform>(), rect);
}

} // namespace
