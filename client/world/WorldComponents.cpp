/*
 * Ties text names to the world's component types in the engine's ComponentRegistry. Each Register
 * call takes the type as its template argument and the name as a string, and the Field calls
 * chained to it pair further strings with pointers to members. The strings are independent of the
 * C++ identifiers: renaming a member breaks the build here, but the registered text changes only
 * when it is edited by hand, and scenes or templates using the old text must change with it.
 */
#include "world/WorldComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "world/AniFrameEvent.h"
#include "world/AnimeComponent.h"
#include "world/AudioWithDelay.h"
#include "world/CameraFollower.h"
#include "world/ParticleEffect.h"
#include "world/PathNodeEffect.h"
#include "world/PawnLook.h"
#include "world/ShakeCamera.h"

namespace rb {

void RegisterWorldComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<AnimeComponent>("AnimeComponent").Field("particles", &AnimeComponent::particles);
    ComponentRegistry::Register<AniFrameEvent>("AniFrameEvent")
        .Field("attackEffect", &AniFrameEvent::attackEffect)
        .Field("skillEffect1", &AniFrameEvent::skillEffect1)
        .Field("skillEffect2", &AniFrameEvent::skillEffect2)
        .Field("attackSound", &AniFrameEvent::attackSound)
        .Field("customSource", &AniFrameEvent::customSource);
    ComponentRegistry::Register<CameraFollower>("CameraFollower")
        .Field("playerTransform", &CameraFollower::playerTransform)
        .Field("cameraHeight", &CameraFollower::cameraHeight);
    // No Field is chained, so only the type name is registered and none of its members gets a text
    // name.
    ComponentRegistry::Register<ShakeCamera>("ShakeCamera");
    ComponentRegistry::Register<AudioWithDelay>("AudioWithDelay")
        .Field("ASource", &AudioWithDelay::ASource)
        .Field("DelayTime", &AudioWithDelay::DelayTime);
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect")
        .Field("dontDestroy", &ParticleEffect::dontDestroy)
        .Field("delayDestroy", &ParticleEffect::delayDestroy)
        .Field("soundList", &ParticleEffect::soundList)
        .Field("particle", &ParticleEffect::particle);
    ComponentRegistry::Register<PawnLook>("PawnLook")
        .Field("tinted", &PawnLook::tinted)
        .Field("localMarker", &PawnLook::localMarker);
    ComponentRegistry::Register<PathNodeEffect>("PathNodeEffect").Field("meshRenderer", &PathNodeEffect::meshRenderer);
}

} // namespace rb
