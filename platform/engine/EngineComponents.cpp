/*
 * Hands registration to five areas in turn, rendering, animation, audio, physics and UI, so a type
 * added within one needs no change here.
 */
#include "engine/EngineComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UIComponents.h"

namespace rb::engine {

void RegisterEngineComponents() {
    RegisterRenderComponents();
    RegisterAnimComponents();
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterUIComponents();
}

} // namespace rb::engine
