/*
 * Checks how sound requests pass from the component through asset loading and a group's agents to
 * the backend. A headless backend records what was played and stopped, so the tests need no audio
 * device, and failure events are collected as text in m_Failures. PlaySound only starts a request:
 * a frame has to run before the backend or the failure list shows its outcome.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/sound/HeadlessSoundBackend.h"
#include "framework/sound/SoundComponent.h"

namespace rb::framework::testing {
namespace {

class SoundComponentTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        m_Sound = m_Object->AddComponent<SoundComponent>();
        m_Backend = std::make_shared<HeadlessSoundBackend>();
        m_Sound->SetBackend(m_Backend);
        ASSERT_TRUE(m_Sound->AddSoundGroup("UI", 10));
        // This group has a single agent, halves the volume of its sounds and does not let equal
        // priorities replace each other, so one playing sound is enough to fill it.
        ASSERT_TRUE(m_Sound->AddSoundGroup("Space", true, false, 0.5f, 1));
        for (const char* name : {"click.wav", "bgm.mp3", "a.wav", "b.wav"}) {
            WriteAsset(std::string("Assets/ProjectRes/Sounds/") + name, "RIFF");
        }
        Subscribe<PlaySoundFailureEventArgs>([this](const auto& e) {
            // The error code is noted as its number after the asset name, so expected lines must
            // cast the enum the same way.
            m_Failures.push_back(e.SoundAssetName + " " + std::to_string(static_cast<int>(e.ErrorCode)));
        });
    }
    static std::string Sound(const std::string& name) { return "Assets/ProjectRes/Sounds/" + name; }

    SoundComponent* m_Sound = nullptr;
    std::shared_ptr<HeadlessSoundBackend> m_Backend;
    std::vector<std::string> m_Failures;
};

TEST_F(SoundComponentTest, PlaysWithItsParametersGroupVolumeAndPosition) {
    // A name already taken is refused, even with another agent count.
    EXPECT_FALSE(m_Sound->AddSoundGroup("UI", 3));
    PlaySoundParams bgm;
    bgm.Loop = true;
    bgm.VolumeInSoundGroup = 0.3f;
    m_Sound->PlaySound(Sound("bgm.mp3"), "UI", 100, bgm);
    PlaySoundParams space;
    space.SpatialBlend = 1.0f;
    space.MaxDistance = 15.0f;
    space.Priority = 100;
    m_Sound->PlaySound(Sound("a.wav"), "Space", 100, space, glm::vec3(1, 2, 3));
    // Nothing reaches the backend within the PlaySound call itself, even though both assets exist.
    EXPECT_TRUE(m_Backend->Played().empty());
    Frame();
    ASSERT_EQ(m_Backend->Played().size(), 2u);
    const SoundPlayback& music = m_Backend->Played()[0];
    EXPECT_EQ(music.SoundAssetName, Sound("bgm.mp3"));
    EXPECT_TRUE(music.Params.Loop);
    EXPECT_FLOAT_EQ(music.Volume, 0.3f);
    EXPECT_FALSE(music.WorldPosition.has_value());
    const SoundPlayback& world = m_Backend->Played()[1];
    // The request sets no volume of its own, so the 0.5 comes from the group. The music above
    // keeps its 0.3 because its group does not lower it.
    EXPECT_FLOAT_EQ(world.Volume, 0.5f);
    EXPECT_FLOAT_EQ(world.Params.SpatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(world.Params.MaxDistance, 15.0f);
    ASSERT_TRUE(world.WorldPosition.has_value());
    EXPECT_EQ(*world.WorldPosition, glm::vec3(1, 2, 3));
}

TEST_F(SoundComponentTest, AFullGroupGivesItsAgentOnlyToAHigherPriorityWhenSamePriorityMayNotReplace) {
    // Looping keeps the first sound from ending by itself, so the agent is still taken when the
    // later requests come.
    PlaySoundParams loop;
    loop.Loop = true;
    int first = m_Sound->PlaySound(Sound("a.wav"), "Space", 5, loop);
    Frame();
    m_Sound->PlaySound(Sound("b.wav"), "Space", 5, loop);
    Frame(2);
    EXPECT_EQ(m_Failures, (std::vector<std::string>{
                              Sound("b.wav") + " " +
                              std::to_string(static_cast<int>(PlaySoundErrorCode::IgnoredDueToLowPriority))}));
    // Priority 6 beats the 5 that holds the only agent: the first sound is stopped and this one
    // takes its place.
    int third = m_Sound->PlaySound(Sound("b.wav"), "Space", 6, loop);
    Frame();
    EXPECT_EQ(m_Backend->Stopped(), (std::vector<int>{first}));
    EXPECT_EQ(m_Backend->Playing(), (std::vector<int>{third}));
}

TEST_F(SoundComponentTest, StopAllLoadingAndAllPlayingAndUnknownGroupsAndAssetsFail) {
    PlaySoundParams loop;
    loop.Loop = true;
    m_Sound->PlaySound(Sound("click.wav"), "UI", 0, loop);
    Frame();
    // No frame runs between this request and the stop calls, so a.wav is still loading when it is
    // cancelled, while click.wav is already playing. That leaves one sound ever played and none
    // playing.
    m_Sound->PlaySound(Sound("a.wav"), "UI", 0, loop);
    m_Sound->StopAllLoadingSounds();
    m_Sound->StopAllLoadedSounds();
    Frame();
    EXPECT_EQ(m_Backend->Played().size(), 1u);
    EXPECT_TRUE(m_Backend->Playing().empty());
    EXPECT_EQ(m_Sound->PlayingSoundCount(), 0);

    m_Sound->PlaySound(Sound("click.wav"), "Nowhere");
    m_Sound->PlaySound(Sound("missing.wav"), "UI");
    Frame(2);
    // The exact match also shows that the load cancelled earlier raised no failure event, since
    // m_Failures is not cleared in this test.
    EXPECT_EQ(
        m_Failures,
        (std::vector<std::string>{
            Sound("click.wav") + " " + std::to_string(static_cast<int>(PlaySoundErrorCode::SoundGroupNotExist)),
            Sound("missing.wav") + " " + std::to_string(static_cast<int>(PlaySoundErrorCode::LoadAssetFailure))}));
}

} // namespace
} // namespace rb::framework::testing
