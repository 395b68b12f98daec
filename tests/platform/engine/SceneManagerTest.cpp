/*
 * Loads and unloads small authored scenes and watches which scenes are listed, which is active,
 * and when objects appear and die. Immediate loads take effect within the call, while asynchronous
 * ones are observed by stepping Engine::Frame and checking the operation between frames. Component
 * callbacks and completion callbacks share the fixture's journal, which makes their relative order
 * visible. The last test drops the test assets and loads the shipped start-up scene instead.
 */
#include "StageFixture.h"

#include "engine/Log.h"
#include "engine/SceneManager.h"

using namespace rb::engine;
using rb::engine::test::TestLink;

namespace {

using SceneManagerTest = rb::engine::test::StageTest;

// Names come in the order LoadedScenes gives them, and the tests compare that order as well as the
// contents.
std::vector<std::string> LoadedNames() {
    std::vector<std::string> names;
    for (const Scene& scene : SceneManager::LoadedScenes()) {
        names.push_back(scene.Name());
    }
    return names;
}

TEST_F(SceneManagerTest, LoadByIndexReplacesEveryLoadedScene) {
    ASSERT_EQ(SceneManager::SceneCountInBuildSettings(), 2);
    Ref<GameObject> loose = GameObject::Create("Loose");
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{""}) << "objects start in an untitled scene";

    const Scene start = SceneManager::LoadScene(0);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Start"});
    EXPECT_EQ(start.BuildIndex(), 0);
    EXPECT_EQ(start.Path(), "Assets/Scenes/Start.stage");
    EXPECT_EQ(SceneManager::GetActiveScene(), start);
    // Replacing the scene marks its objects at once and hides them from Find, but the memory goes
    // at the end of a frame. The reference therefore still resolves here and turns empty only
    // after Engine::Frame.
    EXPECT_TRUE(loose->IsDestroying());
    EXPECT_EQ(GameObject::Find("Loose"), nullptr);
    EXPECT_NE(GameObject::Find("Entry"), nullptr);
    Engine::Frame();
    EXPECT_FALSE(loose);
    // Awake ran inside LoadScene, while Start had to wait for the frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"entry.Awake", "entry.Start"}));

    const Scene board = SceneManager::LoadScene(1);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Board"});
    // A Scene is a handle, so the old value can still be asked after the scene is gone and reports
    // itself invalid.
    EXPECT_FALSE(start.IsValid());
    EXPECT_EQ(board.RootCount(), 3);
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), board);
    // Reloading the start-up scene brings fresh objects.
    Ref<GameObject> entry = GameObject::Find("Entry");
    EXPECT_FALSE(entry);
    // No frame runs between loading Board and this load, so objects from two replaced scenes are
    // waiting for deletion when Entry is looked up again.
    SceneManager::LoadScene(0);
    entry = GameObject::Find("Entry");
    Engine::Frame();
    EXPECT_TRUE(entry);
    // One link means the copy from the first load of this scene is really gone.
    EXPECT_EQ(Object::FindObjectsOfType<TestLink>().size(), 1u);
}

TEST_F(SceneManagerTest, LoadByNameAddsAndUnloadCompletesOnALaterFrame) {
    SceneManager::LoadScene(0);
    // Without a mode, loading by name adds a scene, where loading by index replaced what was
    // there.
    const Scene hud = SceneManager::LoadScene("Assets/Scenes/Hud.stage");
    const Scene board = SceneManager::LoadScene("Board");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Start", "Hud", "Board"}));
    // Hud was loaded by its path and is not in the build list, hence -1.
    EXPECT_EQ(hud.BuildIndex(), -1);
    EXPECT_EQ(board.BuildIndex(), 1) << "a bare name is looked up in the build list";
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Start") << "an added scene does not become active";
    EXPECT_EQ(GameObject::Create("Later")->SceneHandle(), SceneManager::GetActiveScene().Handle());

    Ref<GameObject> hudObject = GameObject::Find("Hud");
    auto unload = SceneManager::UnloadSceneAsync("Hud");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Start", "Board"}));
    EXPECT_FALSE(unload->IsDone());
    EXPECT_EQ(GameObject::Find("Hud"), nullptr) << "its objects are gone from searches at once";

    bool objectsGoneAtCompletion = false;
    // The callback tests the reference at the moment of completion, which proves that deletion
    // comes before completion and not merely before the final check.
    unload->OnCompleted([&](AsyncOperation&) { objectsGoneAtCompletion = !hudObject; });
    Engine::Frame();
    EXPECT_FALSE(hudObject) << "deleted at the end of the frame";
    EXPECT_FALSE(unload->IsDone()) << "an unload requested between frames completes after a frame's deletion";
    Engine::Frame();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_TRUE(unload->Succeeded());
    EXPECT_TRUE(objectsGoneAtCompletion);

    // Unloading the active scene hands that role to the next one.
    SceneManager::UnloadSceneAsync(SceneManager::GetActiveScene());
    EXPECT_EQ(SceneManager::GetActiveScene(), board);
}

TEST_F(SceneManagerTest, AsynchronousLoadsCompleteOnTheNextFrameBeforeStart) {
    SceneManager::LoadScene(0);
    Engine::Frame();
    // Drops the entries of the start-up scene, so that the journal below holds only what the
    // asynchronous load causes.
    journal.clear();

    auto load = SceneManager::LoadSceneAsync("Assets/Scenes/Hud.stage");
    std::shared_ptr<AsyncOperation> chained;
    load->OnCompleted([&](AsyncOperation& done) {
        journal.push_back("completed " + done.GetScene().Name());
        // The new operation is kept outside the callback so its state can be followed over the
        // next frame. Single mode makes it replace both Start and Hud.
        chained = SceneManager::LoadSceneAsync(1, LoadSceneMode::Single);
    });
    EXPECT_FALSE(load->IsDone());
    EXPECT_FALSE(SceneManager::GetSceneByName("Hud").IsValid());
    EXPECT_TRUE(journal.empty());

    Engine::Frame();
    EXPECT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Succeeded());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    // All three happen in one frame: the objects awake during the load, the completion callback
    // runs, and Start follows. A callback can therefore still set objects up before their Start.
    EXPECT_EQ(journal, (std::vector<std::string>{"hud.Awake", "completed Hud", "hud.Start"}));
    ASSERT_NE(chained, nullptr);
    EXPECT_FALSE(chained->IsDone()) << "a load asked for during completion waits for the following frame";

    Engine::Frame();
    EXPECT_TRUE(chained->IsDone());
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Board"});
    EXPECT_EQ(SceneManager::GetActiveScene().Name(), "Board");
}

TEST_F(SceneManagerTest, FailedLoadsAndUnloadsAreLoggedAndChangeNothing) {
    SceneManager::LoadScene(0);
    // Pairs a load that must fail with the exact error it has to log.
    struct Case {
        std::function<Scene()> Load;
        const char* Error;
    };
    // The last case asks for Single mode, so it also shows that a failed load does not first
    // unload the current scene.
    const Case cases[] = {
        {[] { return SceneManager::LoadScene(5); }, "SceneManager: build index 5 out of range (2 scenes)"},
        {[] { return SceneManager::LoadScene("Nowhere"); }, "SceneManager: no scene named Nowhere"},
        {[] { return SceneManager::LoadScene("Assets/Scenes/Missing.stage", LoadSceneMode::Single); },
         "SceneManager: cannot load Assets/Scenes/Missing.stage"},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps one case's message from answering for another.
        LogCapture log;
        EXPECT_FALSE(c.Load().IsValid()) << c.Error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.Error)) << c.Error;
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Start"}) << c.Error;
    }

    LogCapture log;
    auto load = SceneManager::LoadSceneAsync("Assets/Scenes/Missing.stage", LoadSceneMode::Single);
    // A request that can't be met still returns an operation, which finishes without success. A
    // caller waiting for IsDone is therefore not left hanging.
    auto unload = SceneManager::UnloadSceneAsync("Hud");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SceneManager: scene Hud is not loaded"));
    Engine::RunFrames(2);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Succeeded());
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->Succeeded());
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Start"});
}

} // namespace

namespace {

// The shipped build list and start-up scene, from the real asset folder.
TEST_F(SceneManagerTest, TheShippedStartUpSceneLoads) {
    // Undoes the asset root set by the fixture, so that the names below are looked up in the real
    // asset folder.
    Application::ResetForTests();
    LogCapture log;
    ASSERT_GE(SceneManager::SceneCountInBuildSettings(), 2);
    EXPECT_EQ(SceneManager::BuildScenes()[1], "Assets/Scenes/Main.stage");
    const Scene start = SceneManager::LoadScene(0);
    EXPECT_EQ(start.Name(), "Init");
    EXPECT_NE(GameObject::Find("Framework"), nullptr);
    // The scene carries framework and client components, which this engine-only binary does not register.
    for (const std::string& error : log.Texts(LogLevel::Error)) {
        // Unregistered types are the one kind of error accepted, so a bad field or unreadable file
        // would still fail the test.
        EXPECT_NE(error.find("unknown component type"), std::string::npos) << error;
    }
}

} // namespace
