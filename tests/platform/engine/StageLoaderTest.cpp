#include "StageFixture.h"

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/StageLoader.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using namespace rb::engine;
using rb::engine::test::TestLink;

namespace {

using StageLoaderTest = rb::engine::test::StageTest;

// Keeps the order of the objects, so a comparison also checks the order of the roots.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (const GameObject* object : objects) {
        names.push_back(object->Name());
    }
    return names;
}

TEST_F(StageLoaderTest, NestedObjectsAndReferencesLoadIntoTheExpectedTree) {
    LogCapture log;
    const Scene scene = SceneManager::LoadScene("Assets/Scenes/Board.stage");
    ASSERT_TRUE(scene.IsLoaded());
    // Unknown types, fields and references are logged as errors, so an empty list means the whole
    // file was understood.
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    const auto roots = scene.GetRootGameObjects();
    ASSERT_EQ(Names(roots), (std::vector<std::string>{"Board", "Pawn", "Panel"}));

    GameObject* board = roots[0];
    EXPECT_EQ(board->Tag(), "Respawn");
    EXPECT_EQ(roots[1]->Tag(), "Untagged");
    Transform* t = board->GetTransform();
    EXPECT_FLOAT_EQ(t->LocalPosition().z, 3.0f);
    // The angle is worked back from a rotation, so it is compared with a tolerance.
    EXPECT_NEAR(t->LocalEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t->LocalScale().x, 2.0f);
    Transform* cell = t->Find("Row/Cell");
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->GetGameObject()->ActiveSelf());
    EXPECT_EQ(t->Find("Row")->GetChild(1)->Name(), "Cell2");
    // World pose through the parents: (1,2,3) + yaw 90 of (0,0,1) scaled by 2 = (3,2,3).
    EXPECT_NEAR(cell->Position().x, 3.0f, 1e-4f);

    auto* boardLink = board->GetComponent<TestLink>();
    auto* pawnLink = roots[1]->GetComponent<TestLink>();
    ASSERT_NE(boardLink, nullptr);
    ASSERT_NE(pawnLink, nullptr);
    EXPECT_EQ(boardLink->Label, "board");
    EXPECT_EQ(boardLink->Target.Get(), cell->GetGameObject());
    EXPECT_EQ(boardLink->Anchor, t->Find("Row"));
    EXPECT_EQ(boardLink->Peer, pawnLink) << "a reference may point forward in the file";
    EXPECT_EQ(boardLink->Steps, (std::vector<int>{4, 5, 6}));
    EXPECT_FLOAT_EQ(boardLink->Tint.a, 1.0f) << "a colour without alpha is opaque";
    // Board and Pawn refer to each other, so whatever order the file has, one reference points to
    // an object that comes later.
    EXPECT_EQ(pawnLink->Target.Get(), board);
    EXPECT_EQ(pawnLink->Anchor, t);

    // Awake comes after every field of the file is set and every root is live.
    EXPECT_EQ(boardLink->TargetAtAwake, "Cell");
    // Board awakes before Pawn, as the journal shows, and yet finds it. The later root was
    // therefore already in place when the first Awake ran.
    EXPECT_TRUE(boardLink->bFoundPawnAtAwake);
    EXPECT_EQ(journal, (std::vector<std::string>{"board.Awake", "pawn.Awake"}));

    RectTransform* rect = roots[2]->GetRectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(rect->Pivot(), glm::vec2(0, 1));
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(10, -5));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(-20, -10));
    // Only the panel has a rectangle; an ordinary object answers with null.
    EXPECT_EQ(board->GetRectTransform(), nullptr);
}

TEST_F(StageLoaderTest, FaultyPartsAreLoggedAndTheRestLoads) {
    LogCapture log;
    const Scene scene = SceneManager::LoadScene("Assets/Scenes/Faulty.stage");
    ASSERT_TRUE(scene.IsLoaded());
    const std::string prefix = "Stage: Assets/Scenes/Faulty.stage: ";
    // One entry for each fault in the file. Each message names the file, and those about an object
    // also name the object.
    const std::vector<std::string> expected{
        prefix + "Node: bad position [1,2]",
        prefix + "Node: unknown component type MapNode",
        prefix + "an object entry that is not an object: \"stray text\"",
        prefix + "Node: bad value for TestLink.Label: 7",
        prefix + "Node: TestLink has no field Colour",
        prefix + "Node: bad value for TestLink.Target: {\"ref\":\"Nowhere/Else\"}",
    };
    auto errors = log.Texts(LogLevel::Error);
    // Both lists are sorted because the order of the messages is not part of the check. Comparing
    // them whole also catches an extra or repeated error.
    std::sort(errors.begin(), errors.end());
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(errors, sorted);

    const auto roots = scene.GetRootGameObjects();
    // The stray text gives no object, and the faults inside Node cost neither Node itself, its
    // child, nor the root after it.
    ASSERT_EQ(Names(roots), (std::vector<std::string>{"Node", "Second"}));
    EXPECT_NE(roots[0]->GetTransform()->Find("Kept"), nullptr);
    auto* link = roots[0]->GetComponent<TestLink>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Steps, (std::vector<int>{1, 2})) << "the good fields of a component still apply";
    // A reference whose path leads nowhere stays empty instead of taking some other object.
    EXPECT_FALSE(link->Target);
}

TEST_F(StageLoaderTest, DocumentsThatAreNotStagesLoadNothing) {
    struct Case {
        const char* Text;
        const char* Error;
    };
    // A document cut off in the middle, a list at the top level, and an "objects" entry that is
    // itself an object and not a list.
    const Case cases[] = {
        {"{\"objects\": [", "Stage: test: not a JSON document"},
        {"[1, 2]", "Stage: test: no \"objects\" list"},
        {"{\"objects\": {}}", "Stage: test: no \"objects\" list"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The second argument serves as the document's name in messages, so "test" turns up in
        // each expected error.
        EXPECT_FALSE(StageLoader::Parse(c.Text, "test")) << c.Text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.Error)) << c.Text;
    }
    LogCapture log;
    EXPECT_EQ(StageLoader::LoadTemplate("Assets/Molds/Missing.mold"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Stage: Assets/Molds/Missing.mold: cannot read"));
    // This name is refused while the path is being resolved, before any read, so the error comes
    // from AssetPath and not from the stage loader.
    EXPECT_EQ(StageLoader::LoadTemplate("Assets/../secret.mold"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AssetPath: bad asset name Assets/../secret.mold"));
}

TEST_F(StageLoaderTest, ATemplateStaysOutOfTheScenesAndEachCloneReferencesItself) {
    GameObject* model = StageLoader::LoadTemplate("Assets/Molds/Pawn.mold");
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->IsLive());
    EXPECT_TRUE(journal.empty()) << "a template is never awoken";
    // Neither search may find the template, although its objects and components exist in memory.
    EXPECT_EQ(Object::FindObjectOfType<TestLink>(true), nullptr);
    EXPECT_EQ(GameObject::Find("Pawn"), nullptr);

    GameObject* first = Object::Instantiate(model);
    GameObject* second = Object::Instantiate(model, glm::vec3(4, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each clone awakes as it is made, root before body. Two clones give four entries, and the
    // template itself adds none.
    EXPECT_EQ(journal, (std::vector<std::string>{"model.Awake", "body.Awake", "model.Awake", "body.Awake"}));
    for (GameObject* clone : {first, second}) {
        EXPECT_TRUE(clone->IsLive());
        auto* link = clone->GetComponent<TestLink>();
        Transform* body = clone->GetTransform()->Find("Body");
        // Target leads from the root down to the head, Peer to the body, and the body's Target
        // back up to the root. A reference left on the template or on the other clone would fail
        // one of these.
        EXPECT_EQ(link->Target.Get(), clone->GetTransform()->Find("Body/Head")->GetGameObject());
        EXPECT_EQ(link->Peer, body->GetGameObject()->GetComponent<TestLink>());
        EXPECT_EQ(link->Peer->Target.Get(), clone);
        EXPECT_EQ(link->TargetAtAwake, "Head");
    }
    // Cloning must leave the template's own references alone, or the next clone would copy links
    // into an earlier one.
    EXPECT_EQ(model->GetComponent<TestLink>()->Target.Get(), model->GetTransform()->Find("Body/Head")->GetGameObject());
    EXPECT_FLOAT_EQ(second->GetTransform()->Position().x, 4.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().RootCount(), 2) << "clones join the active scene, the template does not";

    // Loading a scene in place of all others keeps templates.
    Ref<GameObject> kept = model;
    Ref<GameObject> clone = first;
    SceneManager::LoadScene(0);
    // Deletion waits for the end of a frame, so the clone's reference can't be checked before
    // this.
    Engine::Frame();
    EXPECT_FALSE(clone);
    ASSERT_TRUE(kept);
    // The template is not merely still there: it can be cloned again after the scene change.
    EXPECT_NE(Object::Instantiate(kept.Get()), nullptr);
}

// The shared board is written on the server side; once it is in the assets it must load whole, with stand-ins
// for the board's own component types.
TEST_F(StageLoaderTest, TheSharedBoardLoadsStructurally) {
    // The fixture chose the test assets; the reset brings back the default root, where the shared
    // board is looked for.
    Application::ResetForTests();
    const std::string file = Application::AssetRoot() + "/Scenes/Main.stage";
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "no shared board in this checkout";
    }
    // MapNode and Build both register this type, so one search for StandIn finds a node's data
    // under either name. The field types decide which authored values are accepted.
    struct StandIn : Component {
        float Price = 0, Rent = 0;
        int Type = 0, Time1 = 0, Time2 = 0, Money1 = 0, Money2 = 0;
        std::vector<int> Events;
        bool NeedSyncStatus = false;
    };
    // Holds no data. It gives a type name something to create, while the setters decide which
    // fields and values may be authored.
    struct Renderer : Component {};
    std::vector<std::string> registered;
    for (const char* type : {"MapNode", "Build"}) {
        // Types that are already registered keep their own registration, and only names added here
        // go on the list to be removed later.
        if (!ComponentRegistry::Has(type)) {
            ComponentRegistry::Register<StandIn>(type)
                .Field("Price", &StandIn::Price)
                .Field("Rent", &StandIn::Rent)
                .Field("Type", &StandIn::Type)
                .Field("Events", &StandIn::Events)
                .Field("Time1", &StandIn::Time1)
                .Field("Time2", &StandIn::Time2)
                .Field("Money1", &StandIn::Money1)
                .Field("Money2", &StandIn::Money2)
                .Field("NeedSyncStatus", &StandIn::NeedSyncStatus);
            registered.push_back(type);
        }
    }
    for (const char* type : {"GridMap", "PrimitiveRenderer"}) {
        if (!ComponentRegistry::Has(type)) {
            // A setter returns whether it accepts the value: Shape must be text and Color a list
            // of exactly four entries.
            ComponentRegistry::Register<Renderer>(type)
                .Setter("Shape", [](Renderer&, const nlohmann::json& v) { return v.is_string(); })
                .Setter("Color", [](Renderer&, const nlohmann::json& v) { return v.is_array() && v.size() == 4; });
            registered.push_back(type);
        }
    }
    // The game's own scene parts (camera follower, effects, buttons, services) are the client's business here:
    // any other type the scene names stands in with whatever fields it authors.
    std::map<std::string, std::set<std::string>> others;
    // Walks the tree depth first. It is a std::function captured by reference because a lambda has
    // no name by which to call itself.
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& objects) {
        for (const auto& object : objects) {
            const nlohmann::json components = object.value("components", nlohmann::json::array());
            for (const auto& component : components) {
                const std::string type = component.value("type", "");
                if (!type.empty() && !ComponentRegistry::Has(type)) {
                    const nlohmann::json fields = component.value("fields", nlohmann::json::object());
                    for (const auto& field : fields.items()) {
                        others[type].insert(field.key());
                    }
                    others[type];
                }
            }
            collect(object.value("children", nlohmann::json::array()));
        }
    };
    const std::optional<nlohmann::json> document = StageLoader::ReadAsset("Assets/Scenes/Main.stage");
    ASSERT_TRUE(document.has_value());
    collect((*document)["objects"]);
    for (const auto& [type, fields] : others) {
        auto builder = ComponentRegistry::Register<Renderer>(type);
        for (const std::string& field : fields) {
            // Any value will do for these fields; only the name has to be known.
            builder.Setter(field, [](Renderer&, const nlohmann::json&) { return true; });
        }
        registered.push_back(type);
    }

    // Capturing starts after the registrations, so the list holds the errors of the load itself.
    LogCapture log;
    const Scene scene = SceneManager::LoadScene("Assets/Scenes/Main.stage");
    for (const std::string& type : registered) {
        ComponentRegistry::Unregister(type);
    }
    ASSERT_TRUE(scene.IsLoaded());
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
    GameObject* grid = GameObject::Find("GridMap");
    ASSERT_NE(grid, nullptr);
    int nodes = 0;
    for (Transform* node : grid->GetTransform()->Children()) {
        // The count of nodes with data so far doubles as the expected index. If the second node
        // had no data, the count would stay at 1 and the third, numbered 2, would fail the name
        // check.
        EXPECT_EQ(node->Name(), "砖块-" + std::to_string(nodes));
        nodes += node->GetGameObject()->GetComponentInChildren<StandIn>() != nullptr;
    }
    EXPECT_EQ(nodes, grid->GetTransform()->ChildCount()) << "every node carries its node data";
    // A grid without children would satisfy the comparison above with 0 on both sides.
    EXPECT_GT(nodes, 0);
}

} // namespace
