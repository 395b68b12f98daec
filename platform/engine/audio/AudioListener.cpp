/*
 * Finds the listener to hear from, null when none is live, and keeps one volume for the whole
 * process, clamped to 0 through 1.
 */
#include "engine/audio/AudioListener.h"

#include "engine/LiveComponents.h"

#include <algorithm>

namespace rb::engine {

namespace {

float g_Volume = 1.0f;

} // namespace

AudioListener* AudioListener::Active() {
    auto listeners = LiveComponents<AudioListener>();
    return listeners.empty() ? nullptr : listeners.front();
}

float AudioListener::Volume() {
    return g_Volume;
}

void AudioListener::SetVolume(float volume) {
    g_Volume = std::clamp(volume, 0.0f, 1.0f);
}

} // namespace rb::engine
