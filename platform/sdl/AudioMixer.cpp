/*
 * Plays sound clips on a fixed set of SDL_mixer channels, with gain computed from volume, mute,
 * master volume and distance to the listener. Open must succeed before Play can return a handle.
 * Play takes the clip from a cache keyed by name, starts it on a free channel and records handle
 * and voice at that channel's index in m_Channels. Later calls search there, so a handle whose
 * slot was stopped or reused matches nothing.
 */
#include "sdl/AudioMixer.h"

#include "engine/Application.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace rb::sdl {

using rb::engine::Log;

namespace {

// Enough for the interface (10) and world (30) sound groups together, with music.
constexpr int kChannels = 48;
constexpr int kRate = 44100;

} // namespace

AudioMixer::~AudioMixer() {
    Close();
}

bool AudioMixer::Open(bool bHeadless) {
    // Reopening drops all cached clips and voices. Close leaves m_NextHandle alone, so handles
    // from before match nothing afterwards.
    Close();
    if (bHeadless) {
        // Headless runs keep sound timing without making any.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 && !bHeadless) {
        Log::Warning(std::string("no sound device, sound is silent: ") + SDL_GetError());
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Zero here means the first attempt failed; the retry uses the dummy driver when not headless.
    // After a success it is skipped, so the subsystem is initialised once for the one quit in
    // Close.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio unavailable: ") + SDL_GetError());
        return false;
    }
    // Set before the device is opened, so Close also releases the subsystem on the failure paths
    // below.
    m_bOwnsAudio = true;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver != nullptr && std::string_view(driver) != "dummy") {
            // A sound system without a device (a remote desktop, Xvfb): silent, but clips still last as long.
            Log::Warning(std::string("no sound device, sound is silent: ") + Mix_GetError());
            Close();
            SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
            return Open(true);
        }
        Log::Warning(std::string("audio unavailable: ") + Mix_GetError());
        Close();
        return false;
    }
    Mix_AllocateChannels(kChannels);
    // One slot per mixer channel, so a channel number indexes m_Channels directly.
    m_Channels.assign(kChannels, Channel{});
    m_bOpen = true;
    return true;
}

void AudioMixer::Close() {
    // Playback stops before the chunks it reads from are freed.
    if (m_bOpen) {
        Mix_HaltChannel(-1);
    }
    for (auto& [name, chunk] : m_Chunks) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    m_Chunks.clear();
    m_Channels.clear();
    if (m_bOpen) {
        Mix_CloseAudio();
        Mix_Quit();
        m_bOpen = false;
    }
    if (m_bOwnsAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_bOwnsAudio = false;
    }
}

std::string AudioMixer::ResolvePath(const std::string& clip) {
    constexpr std::string_view prefix = "Assets/";
    // "Assets/Sounds/a.ogg" becomes the asset root plus "/Sounds/a.ogg"; other paths are used as
    // given.
    if (clip.starts_with(prefix)) {
        return rb::engine::Application::AssetRoot() + "/" + clip.substr(prefix.size());
    }
    return clip;
}

Mix_Chunk* AudioMixer::Load(const std::string& clip, const std::vector<std::uint8_t>* bytes) {
    // The name alone is the key, so bytes passed for a cached name are ignored, and a remembered
    // failure returns null until Close.
    if (auto found = m_Chunks.find(clip); found != m_Chunks.end()) {
        return found->second;
    }
    Mix_Chunk* chunk = nullptr;
    if (bytes != nullptr && !bytes->empty()) {
        // The final 1 makes the loader close the stream. Samples are decoded into the chunk, so
        // the bytes need only last for this call.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    } else {
        const std::string path = ResolvePath(clip);
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            Log::Error("sound not found: " + clip);
            m_Chunks.emplace(clip, nullptr);
            return nullptr;
        }
        chunk = Mix_LoadWAV(path.c_str());
    }
    if (chunk == nullptr) {
        Log::Error("sound not loaded: " + clip + ": " + Mix_GetError());
    }
    // A failure is kept too, so the log says it once.
    m_Chunks.emplace(clip, chunk);
    return chunk;
}

float AudioMixer::ClipLength(const std::string& clip) {
    if (!m_bOpen) {
        return 0.0f;
    }
    const Mix_Chunk* chunk = Load(clip, nullptr);
    if (chunk == nullptr) {
        return 0.0f;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    // Loading converts a chunk to the output format, so its byte length is measured in that
    // format. With 16-bit stereo at 44100 Hz a frame is 16 / 8 * 2 = 4 bytes, and 352800 bytes
    // last 352800 / 176400 = 2 seconds.
    const int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    return bytesPerFrame > 0 && frequency > 0
               ? static_cast<float>(chunk->alen) / static_cast<float>(bytesPerFrame * frequency)
               : 0.0f;
}

int AudioMixer::Play(const Voice& voice, const std::vector<std::uint8_t>* bytes) {
    if (!m_bOpen) {
        return 0;
    }
    Mix_Chunk* chunk = Load(voice.Clip, bytes);
    if (chunk == nullptr) {
        return 0;
    }
    // The first -1 asks for any free channel; a loop count of -1 repeats endlessly and 0 plays
    // once.
    const int channel = Mix_PlayChannel(-1, chunk, voice.bLoop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(m_Channels.size())) {
        Log::Warning("no free sound channel for " + voice.Clip);
        return 0;
    }
    // Replaces whatever finished sound the slot still described. The voice must be stored before
    // Apply reads it to set the channel's volume.
    m_Channels[static_cast<std::size_t>(channel)] = {m_NextHandle++, voice};
    Apply(channel);
    return m_Channels[static_cast<std::size_t>(channel)].Handle;
}

int AudioMixer::ChannelOf(int handle) const {
    // Empty slots hold handle 0, which would otherwise match here.
    if (handle <= 0) {
        return -1;
    }
    for (std::size_t i = 0; i < m_Channels.size(); ++i) {
        if (m_Channels[i].Handle == handle) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void AudioMixer::Apply(int channel) {
    const Voice& voice = m_Channels[static_cast<std::size_t>(channel)].Sound;
    // Volume 0.8 and master 0.5 give 0.4. At distance 5 of 20 the reach is 0.75, so a blend of 0.5
    // scales by 0.5 + 0.5 * 0.75 = 0.875 to 0.35, set as 45 of 128. A MaxDistance of 0 or less
    // makes the reach 0.
    float gain = voice.bMute ? 0.0f : voice.Volume * m_MasterVolume;
    if (voice.Position.has_value() && voice.SpatialBlend > 0.0f) {
        const float distance = glm::length(*voice.Position - m_Listener);
        const float reach =
            voice.MaxDistance > 0.0f ? std::clamp(1.0f - distance / voice.MaxDistance, 0.0f, 1.0f) : 0.0f;
        gain *= 1.0f - voice.SpatialBlend + voice.SpatialBlend * reach;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioMixer::Stop(int handle) {
    if (const int channel = ChannelOf(handle); channel >= 0) {
        Mix_HaltChannel(channel);
        m_Channels[static_cast<std::size_t>(channel)].Handle = 0;
    }
}

void AudioMixer::StopAll() {
    if (m_bOpen) {
        Mix_HaltChannel(-1);
    }
    for (Channel& channel : m_Channels) {
        channel.Handle = 0;
    }
}

bool AudioMixer::IsPlaying(int handle) const {
    const int channel = ChannelOf(handle);
    // A sound that ran out keeps its handle until the slot is reused, so the mixer is asked too.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void AudioMixer::SetVolume(int handle, float volume, bool mute) {
    if (const int channel = ChannelOf(handle); channel >= 0) {
        // Stored as well as applied, because SetListener recomputes gains from the voice.
        m_Channels[static_cast<std::size_t>(channel)].Sound.Volume = volume;
        m_Channels[static_cast<std::size_t>(channel)].Sound.bMute = mute;
        Apply(channel);
    }
}

void AudioMixer::SetListener(const glm::vec3& position, float volume) {
    if (position == m_Listener && volume == m_MasterVolume) {
        return;
    }
    m_Listener = position;
    m_MasterVolume = volume;
    for (std::size_t i = 0; i < m_Channels.size(); ++i) {
        // Empty slots are skipped; Play applies the current listener when it fills one.
        if (m_Channels[i].Handle != 0) {
            Apply(static_cast<int>(i));
        }
    }
}

float AudioMixer::GainOf(int handle) const {
    const int channel = ChannelOf(handle);
    // Passing -1 reads the volume without changing it. The result is the rounded step, such as 45
    // / 128 = 0.352 for a gain of 0.35.
    return channel >= 0 ? static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME : 0.0f;
}

int AudioMixer::PlayingCount() const {
    int count = 0;
    for (std::size_t i = 0; i < m_Channels.size(); ++i) {
        count += m_Channels[i].Handle != 0 && Mix_Playing(static_cast<int>(i)) != 0 ? 1 : 0;
    }
    return count;
}

} // namespace rb::sdl
