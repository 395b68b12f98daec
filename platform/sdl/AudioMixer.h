#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace rb::sdl {

// Sound through SDL_mixer: clips by asset name (or from bytes already loaded), each play on a channel of its
// own, positional ones quieter with distance from the listener. Without sound hardware (or headless) it runs
// on SDL's dummy driver, so plays still last as long as their clips. A clip that cannot be loaded is logged
// once and its plays do nothing.
class AudioMixer {
public:
    struct Voice {
        std::string Clip;
        float Volume = 1.0f;
        bool bMute = false;
        bool bLoop = false;
        // 0 flat, 1 fully at Position; silent from MaxDistance on.
        float SpatialBlend = 0.0f;
        float MaxDistance = 500.0f;
        std::optional<glm::vec3> Position;
    };

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer();

    // `bHeadless` picks the dummy driver unless SDL_AUDIODRIVER names one. False (logged) without audio.
    bool Open(bool bHeadless);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    // Answers a handle (0 when nothing plays). `bytes`, when given, is the clip's file already read.
    int Play(const Voice& voice, const std::vector<std::uint8_t>* bytes = nullptr);
    void Stop(int handle);
    void StopAll();
    bool IsPlaying(int handle) const;
    void SetVolume(int handle, float volume, bool mute);
    // Seconds of a clip, 0 when it cannot be loaded.
    float ClipLength(const std::string& clip);

    // The listener's place and the master volume (the engine's AudioListener); re-applied to positional voices.
    void SetListener(const glm::vec3& position, float volume);
    int PlayingCount() const;
    // The gain a voice plays at now, 0..1 (0 for an unknown handle).
    float GainOf(int handle) const;

    // Where an asset name ("Assets/...") is on disk.
    static std::string ResolvePath(const std::string& clip);

private:
    struct Channel {
        int Handle = 0;
        Voice Sound;
    };
    Mix_Chunk* Load(const std::string& clip, const std::vector<std::uint8_t>* bytes);
    void Apply(int channel);
    int ChannelOf(int handle) const;

    bool m_bOpen = false;
    bool m_bOwnsAudio = false;
    int m_NextHandle = 1;
    glm::vec3 m_Listener{0.0f};
    float m_MasterVolume = 1.0f;
    std::map<std::string, Mix_Chunk*> m_Chunks;
    std::vector<Channel> m_Channels;
};

} // namespace rb::sdl
