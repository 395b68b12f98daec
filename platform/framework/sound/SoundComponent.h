#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "framework/FrameworkComponent.h"
#include "framework/sound/PlaySoundParams.h"
#include "framework/sound/SoundBackend.h"
#include "framework/sound/SoundEvents.h"

namespace rb::framework {

// Sound groups, each with a fixed number of agents (channels). A play request loads the sound asset through
// the resource component, then takes a free agent of its group, or the agent of the lowest-priority sound
// when the new one outranks it. The output itself is the installed SoundBackend (headless by default).
class SoundComponent : public FrameworkComponent {
public:
    static constexpr int DefaultPriority = 0;

    struct SoundGroup {
        std::string Name;
        bool AvoidBeingReplacedBySamePriority = false;
        bool Mute = false;
        float Volume = 1.0f;
        int AgentCount = 0;
    };

    SoundComponent();
    ~SoundComponent() override;

    void SetBackend(std::shared_ptr<SoundBackend> backend);
    SoundBackend& Backend() { return *m_Backend; }

    // False when the name is taken or the count is below 1.
    bool AddSoundGroup(const std::string& soundGroupName, int soundAgentHelperCount);
    bool AddSoundGroup(const std::string& soundGroupName, bool soundGroupAvoidBeingReplacedBySamePriority,
                       bool soundGroupMute, float soundGroupVolume, int soundAgentHelperCount);
    bool HasSoundGroup(const std::string& soundGroupName) const { return m_Groups.count(soundGroupName) != 0; }
    const SoundGroup* GetSoundGroup(const std::string& soundGroupName) const;
    int SoundGroupCount() const { return static_cast<int>(m_Groups.size()); }
    void SetSoundGroupMute(const std::string& soundGroupName, bool mute);
    void SetSoundGroupVolume(const std::string& soundGroupName, float volume);

    // Answers the serial id; the outcome is a play-sound success or failure event.
    int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority = DefaultPriority,
                  const PlaySoundParams& playSoundParams = {}, std::optional<glm::vec3> worldPosition = std::nullopt,
                  std::any userData = {});
    bool StopSound(int serialId);
    // The volume of a playing sound within its group; false when no agent plays it.
    bool SetVolumeInSoundGroup(int serialId, float volume);
    void StopAllLoadingSounds();
    void StopAllLoadedSounds();
    bool IsLoadingSound(int serialId) const { return m_Loading.count(serialId) != 0; }
    std::vector<int> GetAllLoadingSoundSerialIds() const;
    // Sounds holding an agent and still playing.
    int PlayingSoundCount() const;

    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    struct Agent {
        int SerialId = 0;
        int Priority = 0;
        float VolumeInGroup = 1.0f;
        bool MuteInGroup = false;
    };
    struct Request {
        std::string AssetName;
        std::string GroupName;
        int Priority;
        PlaySoundParams Params;
        std::optional<glm::vec3> Position;
        std::any UserData;
    };

    void OnLoaded(int serialId, Request& request, std::shared_ptr<AudioClipAsset> clip, float duration);
    void Fail(int serialId, const Request& request, PlaySoundErrorCode code, const std::string& message);
    void RefreshGroupVolume(const std::string& soundGroupName);

    std::shared_ptr<SoundBackend> m_Backend;
    std::map<std::string, SoundGroup> m_Groups;
    std::map<std::string, std::vector<Agent>> m_Agents;
    std::map<int, Request> m_Loading;
    int m_NextSerialId = 1;
};

} // namespace rb::framework
