#pragma once

namespace rb::engine {

// Registers the authored audio types (AudioSource, AudioListener) with ComponentRegistry.
void RegisterAudioComponents();

} // namespace rb::engine
