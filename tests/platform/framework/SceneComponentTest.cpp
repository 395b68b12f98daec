/*
 * Checks that loading a scene asset puts its objects into the live hierarchy and that unloading
 * takes them out again, with one event for each request. The fixture writes a small stage file and
 * turns the four scene events into text lines in m_Seen. The test issues requests, runs frames so
 * that the work and its events come through, and compares the lines in order.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/scene/SceneComponent.h"
#include "framework/scene/SceneEvents.h"

namespace rb::framework::testing {
namespace {

class SceneComponentTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        m_Scenes = m_Object->AddComponent<SceneComponent>();
        WriteAsset("Assets/Scenes/Main.stage",
                   R"({"objects":[{"name":"Board","children":[{"name":"Node0"}]},{"name":"Camera"}]})");
        Subscribe<LoadSceneSuccessEventArgs>([this](const auto& e) {
            // The cast throws std::bad_any_cast if the user data holds another type, so a load
            // expected to succeed here must pass an int. Passing 5 gives a line ending in " 5".
            m_Seen.push_back("loaded " + e.SceneAssetName + " " + std::to_string(std::any_cast<int>(e.UserData)));
        });
        Subscribe<LoadSceneFailureEventArgs>(
            [this](const auto& e) { m_Seen.push_back("load failed " + e.SceneAssetName); });
        Subscribe<UnloadSceneSuccessEventArgs>(
            [this](const auto& e) { m_Seen.push_back("unloaded " + e.SceneAssetName); });
        Subscribe<UnloadSceneFailureEventArgs>(
            [this](const auto& e) { m_Seen.push_back("unload failed " + e.SceneAssetName); });
    }

    SceneComponent* m_Scenes = nullptr;
    std::vector<std::string> m_Seen;
};

TEST_F(SceneComponentTest, LoadMakesTheSceneObjectsLiveAndUnloadRemovesThem) {
    m_Scenes->LoadScene("Assets/Scenes/Main.stage", 0, 5);
    EXPECT_TRUE(m_Scenes->SceneIsLoading("Assets/Scenes/Main.stage"));
    // The first load is still under way, so this one is refused. Its failure arrives before the
    // first load's success, and that success carries 5, not 6.
    m_Scenes->LoadScene("Assets/Scenes/Main.stage", 0, 6);
    Frame(3);
    EXPECT_EQ(m_Seen,
              (std::vector<std::string>{"load failed Assets/Scenes/Main.stage", "loaded Assets/Scenes/Main.stage 5"}));
    EXPECT_EQ(m_Scenes->GetLoadedSceneAssetNames(), (std::vector<std::string>{"Assets/Scenes/Main.stage"}));
    EXPECT_NE(engine::GameObject::Find("Board/Node0"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Camera"), nullptr);

    m_Seen.clear();
    m_Scenes->UnloadScene("Assets/Scenes/Main.stage");
    // Of two unload requests for one loaded scene, the second gets a failure event and does not
    // disturb the first.
    m_Scenes->UnloadScene("Assets/Scenes/Main.stage");
    Frame(2);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"unloaded Assets/Scenes/Main.stage",
                                                "unload failed Assets/Scenes/Main.stage"}));
    EXPECT_EQ(engine::GameObject::Find("Board"), nullptr);
    EXPECT_TRUE(m_Scenes->GetLoadedSceneAssetNames().empty());

    m_Seen.clear();
    m_Scenes->LoadScene("Assets/Scenes/Main.stage", 0, 7);
    m_Scenes->LoadScene("Assets/Scenes/Missing.stage", 0, 8);
    Frame(3);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"loaded Assets/Scenes/Main.stage 7",
                                                "load failed Assets/Scenes/Missing.stage"}));
}

} // namespace
} // namespace rb::framework::testing
