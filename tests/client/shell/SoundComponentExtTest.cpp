/*
 * Covers how a sound name becomes an asset path, how listeners are switched off, and which group
 * and parameters a play ends up with. The play tests write small files into a temporary asset
 * root, play them through the real sound and resource components, and read the result from the
 * list of plays kept by the headless backend. Loading takes framework updates, so PlayedLast has
 * to run between a play and its checks.
 */
#include "shell/SoundComponentExt.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "framework/FrameworkRegistry.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/sound/HeadlessSoundBackend.h"
#include "framework/sound/SoundComponent.h"
#include "shell/SoundConfigs.h"

using rb::SoundComponentExt;
using rb::SoundConfigs;
using rb::engine::Engine;
namespace fs = std::filesystem;

namespace {

using Split = SoundComponentExt::SoundWithSuffix;

// "a.b.c" is cut at its first dot into asset "a" and at its second into suffix "b"; "c" is
// dropped. Without a dot the suffix defaults to "wav", whereas a trailing dot gives an empty
// suffix and not the default.
TEST(SoundComponentExtTest, SplitsTheNameAtItsFirstTwoDots) {
    struct Case {
        const char* Name;
        const char* Asset;
        const char* Suffix;
    };
    const Case cases[] = {
        {"click", "click", "wav"}, {"reward.mp3", "reward", "mp3"}, {"a.b.c", "a", "b"}, {"trailing.", "trailing", ""},
        {"", "", "wav"},
    };
    for (const Case& c : cases) {
        Split split = Split::Split(c.Name);
        EXPECT_EQ(split.SoundAsst, c.Asset) << c.Name;
        EXPECT_EQ(split.Suffix, c.Suffix) << c.Name;
    }
}

TEST(SoundComponentExtTest, DisableAllListenersReachesEveryListenerOfTheLoadedScenes) {
    Engine::Reset();
    auto* camera = rb::engine::GameObject::Create("InitCamera")->AddComponent<rb::engine::AudioListener>();
    rb::engine::GameObject* hidden = rb::engine::GameObject::Create("GameCamera");
    auto* inactive = hidden->AddComponent<rb::engine::AudioListener>();
    // A listener on a deactivated object must be found too, so the search cannot be limited to
    // active objects.
    hidden->SetActive(false);
    SoundComponentExt::DisableAllListeners(nullptr);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(inactive->Enabled());
    Engine::Reset();
}

// Sounds go through a real sound component and resource component, over an asset folder of its own.
class SoundPlayTest : public testing::Test {
protected:
    // The asset root and the sound groups have to exist before the first play, and
    // SoundConfigs::Init comes before the plays that use its presets.
    void SetUp() override {
        Engine::Reset();
        rb::framework::FrameworkRegistry::Clear();
        m_Root = fs::temp_directory_path() / ("rb-sounds-" + std::to_string(::getpid()));
        // The asset root stands for "Assets/", so click.wav in this folder is loaded as
        // "Assets/ProjectRes/Sounds/click.wav".
        fs::create_directories(m_Root / "ProjectRes" / "Sounds");
        for (const char* name : {"click.wav", "reward.mp3", "hit.wav", "bgm.mp3"}) {
            // The content is plain text, not audio; the headless backend does not need to decode
            // it.
            std::ofstream(m_Root / "ProjectRes" / "Sounds" / name) << "sound";
        }
        rb::engine::Application::SetAssetRoot(m_Root.string());
        auto* object = rb::engine::GameObject::Create("Framework");
        object->AddComponent<rb::framework::ResourceComponent>()->m_ResourceMode = rb::framework::ResourceMode::Editor;
        sound = object->AddComponent<rb::framework::SoundComponent>();
        // The plays below name the groups "UI" and "Space", which have to be present by then.
        sound->AddSoundGroup("UI", 10);
        sound->AddSoundGroup("Space", true, false, 1.0f, 30);
        SoundConfigs::Init();
    }
    // The scene with its sound component goes before the asset root is reset and the files are
    // deleted.
    void TearDown() override {
        Engine::Reset();
        rb::engine::Application::ResetForTests();
        fs::remove_all(m_Root);
    }
    // Gives the pending load ten updates of 0.02, 0.2 in all, then returns the newest play. The
    // reference points into the backend's list, so the test reads it before it starts the next
    // play.
    const rb::framework::SoundPlayback& PlayedLast() {
        for (int i = 0; i < 10; ++i) {
            rb::framework::FrameworkRegistry::Update(0.02f, 0.02f);
        }
        // The cast is unchecked and relies on the component using the headless backend in this
        // binary.
        auto& backend = static_cast<rb::framework::HeadlessSoundBackend&>(sound->Backend());
        EXPECT_FALSE(backend.Played().empty());
        // Static, so that the returned reference stays valid when nothing was played; the
        // expectation above has already failed the test in that case.
        static rb::framework::SoundPlayback none;
        return backend.Played().empty() ? none : backend.Played().back();
    }

    // Owned by the "Framework" object; Engine::Reset in TearDown ends its life.
    rb::framework::SoundComponent* sound = nullptr;
    fs::path m_Root;
};

TEST_F(SoundPlayTest, EachPlayUsesItsGroupAssetAndParameters) {
    SoundComponentExt::PlayUI(sound, "click");
    const auto& click = PlayedLast();
    EXPECT_EQ(click.SoundAssetName, "Assets/ProjectRes/Sounds/click.wav");
    EXPECT_EQ(click.SoundGroupName, "UI");
    EXPECT_FALSE(click.Params.Loop);
    EXPECT_EQ(click.Params.SpatialBlend, 0.0f);
    // A UI sound has no place in the world: its spatial blend is 0 and its position stays unset.
    EXPECT_FALSE(click.WorldPosition.has_value());

    SoundComponentExt::PlayUI(sound, "reward.mp3");
    EXPECT_EQ(PlayedLast().SoundAssetName, "Assets/ProjectRes/Sounds/reward.mp3");

    // Pieces after the second dot are dropped.
    SoundComponentExt::PlaySound(sound, "hit.wav.left", {1, 2, 3});
    const auto& world = PlayedLast();
    EXPECT_EQ(world.SoundAssetName, "Assets/ProjectRes/Sounds/hit.wav");
    EXPECT_EQ(world.SoundGroupName, "Space");
    // Passing a position makes the sound fully spatial and moves it to the "Space" group.
    EXPECT_EQ(world.Params.SpatialBlend, 1.0f);
    EXPECT_EQ(world.Params.MaxDistance, 15.0f);
    EXPECT_EQ(world.Params.Priority, 100);
    ASSERT_TRUE(world.WorldPosition.has_value());
    EXPECT_EQ(*world.WorldPosition, glm::vec3(1, 2, 3));

    SoundComponentExt::PlayBgm(sound);
    const auto& bgm = PlayedLast();
    EXPECT_EQ(bgm.SoundAssetName, "Assets/ProjectRes/Sounds/bgm.mp3");
    EXPECT_EQ(bgm.SoundGroupName, "UI");
    EXPECT_TRUE(bgm.Params.Loop);
    EXPECT_FLOAT_EQ(bgm.Params.VolumeInSoundGroup, 0.3f);
    // The group takes nothing off, so the final volume equals the sound's own 0.3.
    EXPECT_FLOAT_EQ(bgm.Volume, 0.3f);

    // Without a component nothing is played and the result is 0.
    EXPECT_EQ(SoundComponentExt::PlayUI(nullptr, "click"), 0);
}

} // namespace
