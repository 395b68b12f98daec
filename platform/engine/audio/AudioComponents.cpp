/*
 * Makes audio sources and listeners known to the component registry by name, and binds the
 * authored keys of a source to its private members, which friendship opens to this function.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace rb::engine {

void RegisterAudioComponents() {
    using nlohmann::json;
    ComponentRegistry::Register<AudioSource>("AudioSource")
        .Setter("Clip",
                [](AudioSource& s, const json& v) {
                    // Anything but a string is refused and leaves the source unchanged.
                    if (!v.is_string()) {
                        return false;
                    }
                    // A length authored beside it (any order) wins over the resolver's.
                    const float length = s.m_ClipLength;
                    // Without a length argument SetClip overwrites m_ClipLength, with 0 if there
                    // is no resolver. An authored 2.5 read earlier is therefore saved first and
                    // put back afterwards.
                    s.SetClip(v.get<std::string>());
                    if (length > 0.0f) {
                        s.m_ClipLength = length;
                    }
                    return true;
                })
        .Field("ClipLength", &AudioSource::m_ClipLength)
        .Field("Volume", &AudioSource::m_Volume)
        .Field("Loop", &AudioSource::m_bLoop)
        .Field("PlayOnAwake", &AudioSource::m_bPlayOnAwake)
        .Field("Mute", &AudioSource::m_bMute)
        .Field("Pitch", &AudioSource::m_Pitch)
        .Field("SpatialBlend", &AudioSource::m_SpatialBlend)
        .Field("MaxDistance", &AudioSource::m_MaxDistance)
        .Field("Priority", &AudioSource::m_Priority);
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

} // namespace rb::engine
