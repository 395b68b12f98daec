/*
 * Checks sound at two levels: engine AudioSources playing through a headless FrontEnd, and the
 * framework's backend and the mixer used directly. ToneWav builds a short clip in memory; the
 * fixture saves it for sounds played by path, while the framework sound carries the bytes itself.
 */
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "framework/sound/SoundBackend.h"
#include "sdl/AudioMixer.h"
#include "sdl/FrontEnd.h"
#include "sdl/MixerSoundBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <vector>

namespace rb::sdl {
namespace {

using namespace rb::engine;

// A mono 16-bit WAV of a tone, `seconds` long.
std::vector<std::uint8_t> ToneWav(double seconds) {
    const std::uint32_t rate = 22050;
    // Half a second gives 11025 samples, which is 22050 bytes of data.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // WAV numbers are stored low byte first; shifting gives that order on any host.
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The size of all that follows this field: 36 bytes of headers plus the samples, 22086 for
    // half a second.
    put32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is plain PCM; the next 1 is the channel count.
    put16(1);
    put16(1);
    put32(rate);
    // Bytes per second: one channel of two bytes per sample.
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Goes through the signed type first, because converting a negative double straight to an
        // unsigned type is undefined.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(i * 0.06))));
    }
    return out;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // CTest runs the cases of this fixture side by side: each writes its own clip.
        m_Clip = (std::filesystem::path(::testing::TempDir()) / ("tone-" + std::to_string(getpid()) + ".wav")).string();
        const auto bytes = ToneWav(0.5);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test opens it.
        std::ofstream(m_Clip, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void TearDown() override {
        Engine::Reset();
        std::filesystem::remove(m_Clip);
    }

    std::string m_Clip;
};

TEST_F(AudioTest, EngineSourcesPlayStopAndKnowTheirLength) {
    FrontEnd::Options options;
    options.bHeadless = true;
    options.Width = 64;
    options.Height = 64;
    FrontEnd frontEnd(options);
    ASSERT_TRUE(frontEnd.Open());

    GameObject* object = GameObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(m_Clip);
    EXPECT_NEAR(source->ClipLength(), 0.5f, 0.01f);
    // A looping sound cannot run out between the checks, so the counts below do not depend on
    // timing for it.
    source->SetLoop(true);
    source->Play();
    EXPECT_EQ(frontEnd.PlayingSounds(), 1);
    source->PlayOneShot(m_Clip);
    EXPECT_EQ(frontEnd.PlayingSounds(), 2);
    // Stop ends the source's own sound; the one-shot plays out.
    source->Stop();
    EXPECT_EQ(frontEnd.PlayingSounds(), 1);

    LogCapture log;
    source->SetClip("Assets/ProjectRes/Sounds/no-such-sound.wav");
    source->Play();
    source->Play();
    EXPECT_EQ(frontEnd.PlayingSounds(), 1);
    // Two Play calls on the same missing clip, one error; the one-shot is still the only sound
    // counted.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u) << "a missing clip is reported once";
}

TEST_F(AudioTest, FrameworkSoundsPlayFromLoadedBytesAndFadeWithDistance) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.Open(true));
    MixerSoundBackend backend(mixer);

    auto clip = std::make_shared<rb::framework::AudioClipAsset>();
    clip->Bytes = ToneWav(0.5);
    rb::framework::SoundPlayback near;
    near.SerialId = 7;
    near.SoundAssetName = "Assets/ProjectRes/Sounds/packed.wav";
    near.Clip = clip;
    // Looping, so only Stop can end it before the second check.
    near.Params.Loop = true;
    backend.Play(near);
    EXPECT_TRUE(backend.IsPlaying(7));
    backend.Stop(7);
    EXPECT_FALSE(backend.IsPlaying(7));

    // Beyond the maximum distance a fully positional sound is silent but still runs its course.
    AudioMixer::Voice far;
    far.Clip = m_Clip;
    far.SpatialBlend = 1.0f;
    far.MaxDistance = 15.0f;
    far.Position = glm::vec3(20, 0, 0);
    const int handle = mixer.Play(far);
    EXPECT_TRUE(mixer.IsPlaying(handle));
    // The listener has not been moved yet, and the voice is 20 units out with a maximum of 15.
    EXPECT_EQ(mixer.GainOf(handle), 0.0f);
    mixer.SetListener({10, 0, 0}, 1.0f);
    // Now 10 units away: (15 - 10) / 15 is a third.
    EXPECT_NEAR(mixer.GainOf(handle), 1.0f / 3.0f, 0.01f);
    mixer.SetListener({10, 0, 0}, 0.5f);
    // Same distance, but the second argument scales the gain: half of a third is a sixth.
    EXPECT_NEAR(mixer.GainOf(handle), 1.0f / 6.0f, 0.01f);
    mixer.StopAll();
    EXPECT_EQ(mixer.PlayingCount(), 0);
}

} // namespace
} // namespace rb::sdl
