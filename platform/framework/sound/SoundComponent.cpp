#include "framework/sound/SoundComponent.h"

#include "engine/Log.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/RequestLoad.h"
#include "framework/sound/HeadlessSoundBackend.h"

namespace rb::framework {

SoundComponent::SoundComponent() : m_Backend(std::make_shared<HeadlessSoundBackend>()) {}

SoundComponent::~SoundComponent() = default;

// A null backend is ignored, which keeps m_Backend non-null from the constructor on; the other
// methods use it without checking.
void SoundComponent::SetBackend(std::shared_ptr<SoundBackend> backend) {
    if (backend) {
        m_Backend = std::move(backend);
    }
}

bool SoundComponent::AddSoundGroup(const std::string& soundGroupName, int soundAgentHelperCount) {
    return AddSoundGroup(soundGroupName, false, false, 1.0f, soundAgentHelperCount);
}

bool SoundComponent::AddSoundGroup(const std::string& soundGroupName, bool avoidBeingReplacedBySamePriority,
                                   bool soundGroupMute, float soundGroupVolume, int soundAgentHelperCount) {
    if (soundGroupName.empty() || HasSoundGroup(soundGroupName) || soundAgentHelperCount < 1) {
        engine::Log::Error("Can not add sound group '" + soundGroupName + "'.");
        return false;
    }
    m_Groups[soundGroupName] = {soundGroupName, avoidBeingReplacedBySamePriority, soundGroupMute, soundGroupVolume,
                                soundAgentHelperCount};
    // m_Agents has the same keys as m_Groups. Each vector gets its size here and is not resized
    // afterwards, so pointers to its agents hold while OnLoaded chooses one.
    m_Agents[soundGroupName].resize(static_cast<size_t>(soundAgentHelperCount));
    return true;
}

const SoundComponent::SoundGroup* SoundComponent::GetSoundGroup(const std::string& soundGroupName) const {
    auto found = m_Groups.find(soundGroupName);
    return found == m_Groups.end() ? nullptr : &found->second;
}

void SoundComponent::SetSoundGroupMute(const std::string& soundGroupName, bool mute) {
    auto found = m_Groups.find(soundGroupName);
    if (found != m_Groups.end()) {
        found->second.Mute = mute;
        RefreshGroupVolume(soundGroupName);
    }
}

void SoundComponent::SetSoundGroupVolume(const std::string& soundGroupName, float volume) {
    auto found = m_Groups.find(soundGroupName);
    if (found != m_Groups.end()) {
        found->second.Volume = volume;
        RefreshGroupVolume(soundGroupName);
    }
}

// Recomputes the volume of the group's sounds from the share each agent remembers, so repeated
// changes do not accumulate. With a group volume of 0.5 and a sound at 0.8 the backend gets 0.4; a
// mute on either side silences the sound.
void SoundComponent::RefreshGroupVolume(const std::string& soundGroupName) {
    const SoundGroup& group = m_Groups[soundGroupName];
    for (const Agent& agent : m_Agents[soundGroupName]) {
        if (agent.SerialId != 0) {
            m_Backend->SetVolume(agent.SerialId, group.Volume * agent.VolumeInGroup, group.Mute || agent.MuteInGroup);
        }
    }
}

bool SoundComponent::SetVolumeInSoundGroup(int serialId, float volume) {
    for (auto& [groupName, agents] : m_Agents) {
        for (Agent& agent : agents) {
            if (agent.SerialId == serialId) {
                agent.VolumeInGroup = volume;
                RefreshGroupVolume(groupName);
                return true;
            }
        }
    }
    return false;
}

int SoundComponent::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                              const PlaySoundParams& playSoundParams, std::optional<glm::vec3> worldPosition,
                              std::any userData) {
    // Ids start at 1 because 0 in an agent means that it is free. An id is used up even when the
    // request fails, so the caller can match the failure event to it.
    int serialId = m_NextSerialId++;
    Request request{soundAssetName, soundGroupName, priority, playSoundParams, worldPosition, std::move(userData)};
    if (!HasSoundGroup(soundGroupName)) {
        Fail(serialId, request, PlaySoundErrorCode::SoundGroupNotExist,
             "Sound group '" + soundGroupName + "' is not exist.");
        return serialId;
    }
    // The callbacks capture just the component and the id; the request itself is passed back to
    // them as an argument.
    RequestLoad<AudioClipAsset, std::map<int, Request>> load;
    load.Loaded = [this, serialId](Request& loaded, std::shared_ptr<AudioClipAsset> clip, float duration) {
        OnLoaded(serialId, loaded, std::move(clip), duration);
    };
    load.Failed = [this, serialId](Request& failed, const std::string& error) {
        Fail(serialId, failed, PlaySoundErrorCode::LoadAssetFailure, error);
    };
    load.NotOfType = "Asset is not a sound.";
    load.LoadFailure = [](const std::string& assetName, const std::string& status, const std::string& error) {
        return "Load sound '" + assetName + "' failure, status '" + status + "': " + error;
    };
    load.Start(m_Loading, serialId, std::move(request), soundAssetName, priority);
    return serialId;
}

void SoundComponent::OnLoaded(int serialId, Request& request, std::shared_ptr<AudioClipAsset> clip, float duration) {
    // The group is looked up again, because time has passed since PlaySound checked it and
    // Shutdown empties the map.
    auto group = m_Groups.find(request.GroupName);
    if (group == m_Groups.end()) {
        Fail(serialId, request, PlaySoundErrorCode::SoundGroupNotExist, "Sound group is gone.");
        return;
    }
    std::vector<Agent>& agents = m_Agents[request.GroupName];
    Agent* chosen = nullptr;
    for (Agent& agent : agents) {
        // An agent whose sound has ended counts as free even if FrameworkUpdate has not cleared it
        // yet.
        if (agent.SerialId == 0 || !m_Backend->IsPlaying(agent.SerialId)) {
            chosen = &agent;
            break;
        }
    }
    if (!chosen) {
        Agent* lowest = nullptr;
        for (Agent& agent : agents) {
            // The strict comparison keeps the first of equals: with priorities 3, 1, 1 the second
            // agent is the candidate.
            if (!lowest || agent.Priority < lowest->Priority) {
                lowest = &agent;
            }
        }
        // Against a lowest priority of 1, a request with 2 takes the agent and one with 0 is
        // refused. A request with 1 takes it unless the group protects equal priorities.
        if (lowest && (request.Priority > lowest->Priority ||
                       (request.Priority == lowest->Priority && !group->second.AvoidBeingReplacedBySamePriority))) {
            // The old sound has to be stopped while the agent still holds its id; the assignment
            // below overwrites it.
            m_Backend->Stop(lowest->SerialId);
            chosen = lowest;
        }
    }
    if (!chosen) {
        Fail(serialId, request, PlaySoundErrorCode::IgnoredDueToLowPriority,
             "Sound group '" + request.GroupName + "' has no agent free for this priority.");
        return;
    }
    *chosen = {serialId, request.Priority, request.Params.VolumeInSoundGroup, request.Params.MuteInSoundGroup};
    SoundPlayback playback;
    playback.SerialId = serialId;
    playback.SoundAssetName = request.AssetName;
    playback.SoundGroupName = request.GroupName;
    // The distance from the start of the vector is the index, so the third agent gives 2.
    playback.AgentIndex = static_cast<int>(chosen - agents.data());
    playback.Clip = std::move(clip);
    playback.Params = request.Params;
    // Volume and mute follow the same formula as RefreshGroupVolume, so a later group change
    // continues from a consistent level.
    playback.Volume = group->second.Volume * request.Params.VolumeInSoundGroup;
    playback.Mute = group->second.Mute || request.Params.MuteInSoundGroup;
    playback.WorldPosition = request.Position;
    m_Backend->Play(playback);
    if (auto* events = FrameworkRegistry::Get<EventComponent>()) {
        auto e = std::make_shared<PlaySoundSuccessEventArgs>();
        e->SerialId = serialId;
        e->SoundAssetName = request.AssetName;
        e->Duration = duration;
        e->UserData = std::move(request.UserData);
        events->Fire(this, e);
    }
}

// Common end of refused and failed requests: logs a warning, then fires the failure event if an
// event component is registered. The request is const here, so its user data is copied, not moved.
void SoundComponent::Fail(int serialId, const Request& request, PlaySoundErrorCode code, const std::string& message) {
    engine::Log::Warning("Play sound failure, asset name '" + request.AssetName + "': " + message);
    if (auto* events = FrameworkRegistry::Get<EventComponent>()) {
        auto e = std::make_shared<PlaySoundFailureEventArgs>();
        e->SerialId = serialId;
        e->SoundAssetName = request.AssetName;
        e->SoundGroupName = request.GroupName;
        e->Params = request.Params;
        e->ErrorCode = code;
        e->ErrorMessage = message;
        e->UserData = request.UserData;
        events->Fire(this, e);
    }
}

bool SoundComponent::StopSound(int serialId) {
    // A sound that is still loading has no agent yet, so dropping its request is enough; neither a
    // success nor a failure event is fired here.
    if (m_Loading.erase(serialId) != 0) {
        return true;
    }
    for (auto& [name, agents] : m_Agents) {
        for (Agent& agent : agents) {
            if (agent.SerialId == serialId) {
                m_Backend->Stop(serialId);
                // Resetting the agent sets its id to 0, which frees it for the next request and
                // makes group volume changes skip it.
                agent = {};
                return true;
            }
        }
    }
    return false;
}

void SoundComponent::StopAllLoadingSounds() {
    m_Loading.clear();
}

void SoundComponent::StopAllLoadedSounds() {
    for (auto& [name, agents] : m_Agents) {
        for (Agent& agent : agents) {
            if (agent.SerialId != 0) {
                m_Backend->Stop(agent.SerialId);
                agent = {};
            }
        }
    }
}

std::vector<int> SoundComponent::GetAllLoadingSoundSerialIds() const {
    std::vector<int> ids;
    for (const auto& [serialId, request] : m_Loading) {
        ids.push_back(serialId);
    }
    return ids;
}

int SoundComponent::PlayingSoundCount() const {
    int count = 0;
    for (const auto& [name, agents] : m_Agents) {
        for (const Agent& agent : agents) {
            // The backend is asked as well, because an agent keeps its id after the sound has
            // ended until the next FrameworkUpdate.
            count += agent.SerialId != 0 && m_Backend->IsPlaying(agent.SerialId) ? 1 : 0;
        }
    }
    return count;
}

void SoundComponent::FrameworkUpdate(float, float realElapseSeconds) {
    // The backend advances first, so a sound that ends in this frame gives its agent back in the
    // same frame.
    m_Backend->Update(realElapseSeconds);
    for (auto& [name, agents] : m_Agents) {
        for (Agent& agent : agents) {
            if (agent.SerialId != 0 && !m_Backend->IsPlaying(agent.SerialId)) {
                agent = {};
            }
        }
    }
}

void SoundComponent::Shutdown() {
    // Requests and sounds go before the maps are cleared: the ids needed to stop the backend's
    // sounds are held in m_Agents.
    StopAllLoadingSounds();
    StopAllLoadedSounds();
    m_Groups.clear();
    m_Agents.clear();
}

} // namespace rb::framework
