/*
 * Checks how long particle systems and audio sources count as playing, and which requests the
 * audio sources queue. Both are stepped by a manual clock at 0.1 seconds a frame, so particle
 * counts and end times can be worked out exactly. Audio requests collect in one queue shared by
 * all sources, and taking them empties it, so each check sees only what was queued since the last
 * one.
 */
#include "FxTestSupport.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"

using namespace rb::engine;

namespace {

class ParticleAudioTest : public rb::engine::testing::FxTest {
protected:
    double Step() const override { return 0.1; }
    void SetUp() override {
        FxTest::SetUp();
        // Throws away whatever is still queued, so the request counts in a test start from zero.
        AudioSource::TakeRequests();
    }
};

ParticleSystem* MakeSystem(GameObject* object, bool looping) {
    auto* system = object->AddComponent<ParticleSystem>();
    system->SetPlayOnAwake(false);
    system->SetLooping(looping);
    system->SetDuration(1.0f);
    system->SetEmissionRate(10.0f);
    system->SetStartLifetime(0.5f);
    return system;
}

TEST_F(ParticleAudioTest, ANonLoopingSystemEmitsForItsDurationAndPlaysUntilItsLastParticleDies) {
    ParticleSystem* system = MakeSystem(GameObject::Create("Effect"), false);
    EXPECT_FALSE(system->IsPlaying());
    system->Play();
    EXPECT_TRUE(system->IsPlaying());
    Engine::RunFor(0.4);
    EXPECT_EQ(system->ParticleCount(), 4);
    // This completes the duration of 1 second: emission is over, but the system still counts as
    // playing because of the particles left. They need another 0.5 seconds to die.
    Engine::RunFor(0.6);
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_EQ(system->ParticleCount(), 5); // born in the last half second
    Engine::RunFor(0.5);
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_TRUE(ParticleSystem::Live().empty());
}

TEST_F(ParticleAudioTest, StopEndsPlayingAtOnceAndPlayReachesChildSystems) {
    GameObject* effect = GameObject::Create("Effect");
    ParticleSystem* parent = MakeSystem(effect, true);
    ParticleSystem* child = MakeSystem(GameObject::Create("Sparks", effect->GetTransform()), true);
    parent->Play();
    EXPECT_TRUE(child->IsPlaying());
    // Three times the duration, so only looping keeps the systems emitting; the count has settled
    // at 5.
    Engine::RunFor(3.0);
    EXPECT_TRUE(parent->IsPlaying());
    EXPECT_EQ(parent->ParticleCount(), 5);
    parent->Stop();
    EXPECT_FALSE(parent->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    // Stopping ends playing for parent and child at once, but particles already born live out
    // their time, and until then the system is alive.
    EXPECT_TRUE(parent->IsAlive());
    Engine::RunFor(0.5);
    EXPECT_FALSE(parent->IsAlive());
    // Particles rise from the emitter along its up axis.
    child->Play(false);
    Engine::RunFor(0.2);
    ASSERT_GT(child->ParticleCount(), 0);
    EXPECT_GT(child->Particles().front().Position.y, 0.0f);
    // Starting a child system does not start its parent.
    EXPECT_FALSE(parent->IsPlaying());
}

TEST_F(ParticleAudioTest, AudioPlaysForItsClipLengthOnRealTimeAndQueuesRequests) {
    GameObject* object = GameObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip("Assets/Sounds/click.wav", 2.0f);
    source->SetVolume(0.5f);
    Time::SetTimeScale(0.0f); // sound keeps real time even while the game is paused
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Engine::RunFor(1.9);
    EXPECT_TRUE(source->IsPlaying());
    Engine::RunFor(0.2);
    EXPECT_FALSE(source->IsPlaying());

    // One request only: a clip that runs out by itself queues no Stop, unlike the explicit call
    // further down.
    auto requests = AudioSource::TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Type, AudioRequest::Kind::Play);
    EXPECT_EQ(requests[0].Clip, "Assets/Sounds/click.wav");
    EXPECT_FLOAT_EQ(requests[0].Volume, 0.5f);
    EXPECT_EQ(requests[0].Source, source->Id());

    // A delayed start counts as playing at once and sounds when the delay is over.
    source->PlayDelayed(1.0f);
    EXPECT_TRUE(source->IsPlaying());
    // The Play request is queued when the delay ends and not when it is asked for: nothing after
    // 0.9 seconds, one request by 1.1.
    Engine::RunFor(0.9);
    EXPECT_TRUE(AudioSource::TakeRequests().empty());
    Engine::RunFor(0.2);
    requests = AudioSource::TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Type, AudioRequest::Kind::Play);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    requests = AudioSource::TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Type, AudioRequest::Kind::Stop);
}

TEST_F(ParticleAudioTest, ADisabledSourceRefusesToPlayAndDisablingStopsIt) {
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->SetClip("Assets/Sounds/loop.wav", 1.0f);
    source->SetLoop(true);
    source->Play();
    // Five times the clip's length, so only the loop keeps it playing.
    Engine::RunFor(5.0);
    EXPECT_TRUE(source->IsPlaying());
    source->GetGameObject()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AudioSource: cannot play a disabled source"));
    // The first Play and the Stop caused by deactivating the object; the refused Play queued
    // nothing.
    const auto requests = AudioSource::TakeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].bLoop);
    EXPECT_EQ(requests[1].Type, AudioRequest::Kind::Stop);
}

} // namespace
