/*
 * Checks the lifetime, sound and particles of effects, along with fading path markers, colour
 * blinks and effects started by animation events. MakeEffect and AddSound build an effect from
 * parts, Play reports how long it will live, and AliveAfter advances time to see whether the
 * object is really gone by then. Since AliveAfter moves the shared clock, successive calls add up
 * and their order matters. The animation event tests add a sound component that the code under
 * test reaches through a global pointer, so that pointer is set up and cleared around each test.
 */
#include "world/ParticleEffect.h"

#include <memory>
#include <string>

#include "WorldFxFixture.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "framework/FrameworkRegistry.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/sound/HeadlessSoundBackend.h"
#include "framework/sound/SoundComponent.h"
#include "shell/GameEntry.h"
#include "world/AniFrameEvent.h"
#include "world/AudioWithDelay.h"
#include "world/ISubParticle.h"
#include "world/MatColorComponent.h"
#include "world/PathNodeEffect.h"

namespace rb::test {

namespace {

using engine::AudioSource;
using engine::Engine;
using engine::GameObject;
using engine::ParticleSystem;

// Stands in for a secondary effect and counts its triggers, so a test can tell one call from none
// or several.
class CountingSubParticle : public engine::Behaviour, public ISubParticle {
public:
    void Trigger() override { ++Triggers; }
    int Triggers = 0;
};

class EffectsTest : public WorldFxFixture {
protected:
    struct Effect {
        GameObject* Object;
        ParticleEffect* Fx;
        ParticleSystem* Particles;
    };
    // An effect whose particles sit on a child, as authored effects often have them.
    static Effect MakeEffect(float duration, bool bLoop) {
        GameObject* object = GameObject::Create("Effect");
        // With the particles on a child, the effect's own object has none and the search has to go
        // further down.
        GameObject* child = GameObject::Create("Particles", object->GetTransform());
        auto* particles = child->AddComponent<ParticleSystem>();
        // Keeps the particles still until the effect plays them, so IsPlaying says something about
        // Play.
        particles->SetPlayOnAwake(false);
        particles->SetDuration(duration);
        particles->SetLooping(bLoop);
        return {object, object->AddComponent<ParticleEffect>(), particles};
    }
    static AudioWithDelay* AddSound(const Effect& effect, float delay, float length) {
        GameObject* holder = GameObject::Create("Sound", effect.Object->GetTransform());
        auto* source = holder->AddComponent<AudioSource>();
        // The length is given by hand, and lifetimes are worked out from this value.
        source->SetClip("Assets/ProjectRes/Sounds/click.wav", length);
        auto* sound = holder->AddComponent<AudioWithDelay>();
        sound->ASource = source;
        sound->DelayTime = delay;
        // The list decides which sounds are played: being a child of the effect is not enough.
        effect.Fx->soundList.push_back(sound);
        return sound;
    }
    // Whether the object is still there `seconds` from now.
    static bool AliveAfter(GameObject* object, double seconds) {
        // The reference is taken before time runs, since the raw pointer may no longer be used
        // once the object is destroyed.
        engine::Ref<GameObject> held(object);
        Engine::RunFor(seconds);
        return static_cast<bool>(held);
    }
};

TEST_F(EffectsTest, LifetimeIsTheLongestOfDurationMinimumAndSounds) {
    struct Case {
        const char* Name;
        float Duration;
        float DelayDestroy;
        float SoundDelay; // negative: no sound
        float SoundLength;
        float Lifetime;
    };
    // A sound counts with its delay plus its length. In the first row that is 2.0 + 0.5 = 2.5,
    // which beats the duration of 1 and the minimum of 2. In the last row the sound ends at 0.5,
    // so the duration of 2 decides.
    const Case cases[] = {
        {"sound after the minimum", 1.0f, 2.0f, 2.0f, 0.5f, 2.5f},
        {"duration only", 1.5f, 0.0f, -1.0f, 0.0f, 1.5f},
        {"minimum over duration", 1.0f, 3.0f, -1.0f, 0.0f, 3.0f},
        {"duration over minimum", 2.0f, 1.0f, 0.0f, 0.5f, 2.0f},
    };
    for (const Case& c : cases) {
        Effect effect = MakeEffect(c.Duration, false);
        effect.Fx->delayDestroy = c.DelayDestroy;
        if (c.SoundDelay >= 0.0f) {
            AddSound(effect, c.SoundDelay, c.SoundLength);
        }
        EXPECT_FLOAT_EQ(effect.Fx->Play(), c.Lifetime) << c.Name;
        EXPECT_EQ(effect.Fx->particle.Get(), effect.Particles) << c.Name;
        EXPECT_TRUE(effect.Particles->IsPlaying()) << c.Name;
        // The two calls add up: the first looks 0.05 seconds before the end of the lifetime, the
        // second 0.05 seconds after it.
        EXPECT_TRUE(AliveAfter(effect.Object, c.Lifetime - 0.05)) << c.Name;
        EXPECT_FALSE(AliveAfter(effect.Object, 0.1)) << c.Name;
    }
}

TEST_F(EffectsTest, LoopingOrKeptEffectsAreNotRemoved) {
    Effect looping = MakeEffect(1.0f, true);
    Effect kept = MakeEffect(1.0f, false);
    kept.Fx->dontDestroy = true;
    // Play still reports one second for both, so the returned time alone does not say that the
    // object will be removed.
    EXPECT_FLOAT_EQ(looping.Fx->Play(), 1.0f);
    EXPECT_FLOAT_EQ(kept.Fx->Play(), 1.0f);
    // Both effects live through the same ten seconds, so the second one needs its reference before
    // the clock moves.
    engine::Ref<GameObject> keptObject(kept.Object);
    EXPECT_TRUE(AliveAfter(looping.Object, 10.0));
    EXPECT_TRUE(keptObject);
}

TEST_F(EffectsTest, SoundsStartAfterTheirDelaysAndStopWithTheEffect) {
    Effect effect = MakeEffect(1.0f, false);
    // Keeps the object through the time steps, as its sounds and particles are still inspected
    // after they stop.
    effect.Fx->dontDestroy = true;
    // The effect's own source only plays when there is no list.
    auto* own = effect.Object->AddComponent<AudioSource>();
    own->SetClip("Assets/ProjectRes/Sounds/click.wav", 0.7f);
    AudioWithDelay* late = AddSound(effect, 1.0f, 0.5f);
    AudioWithDelay* early = AddSound(effect, 0.0f, 0.2f);
    effect.Fx->soundList.push_back(nullptr);
    // The late sound ends at 1.0 + 0.5 = 1.5 and the early one at 0.2, so 1.5 is returned. The
    // null entry is skipped, and the effect's own source with its 0.7 is left out.
    EXPECT_FLOAT_EQ(effect.Fx->PlaySound(), 1.5f);
    EXPECT_FALSE(own->IsPlaying());
    Engine::RunFor(0.5);
    // A delayed source already counts as playing while it waits, with its time still at zero.
    EXPECT_TRUE(late->ASource->IsPlaying());
    EXPECT_FLOAT_EQ(late->ASource->Time(), 0.0f);
    effect.Fx->Stop();
    // The sound is stopped while its delay is still running, so Stop also has to cancel a start
    // that lies ahead.
    EXPECT_FALSE(late->ASource->IsPlaying());
    EXPECT_FALSE(early->ASource->IsPlaying());
    EXPECT_FALSE(effect.Particles->IsEmitting());

    // With the list empty, the effect falls back to the source on its own object and returns that
    // clip's length.
    effect.Fx->soundList.clear();
    EXPECT_FLOAT_EQ(effect.Fx->PlaySound(), 0.7f);
    EXPECT_TRUE(own->IsPlaying());
    effect.Fx->StopSound();
    EXPECT_FALSE(own->IsPlaying());
    own->SetEnabled(false);
    engine::Object::Destroy(own);
    Engine::RunFrames(1);
    // With neither a list nor a source left, there is nothing to play and the time is zero.
    EXPECT_FLOAT_EQ(effect.Fx->PlaySound(), 0.0f);
}

// Authored in a template, the sound list and the particles name parts of the effect; a copy plays its own.
TEST_F(EffectsTest, ACopiedTemplatePlaysItsOwnSoundsAndParticles) {
    // The references name parts by their path inside the template. The sound lasts longest here:
    // 1.5 of delay plus 0.4 of clip is 1.9, against a duration of 1 and a minimum of 0.5.
    GameObject* original = engine::StageLoader::TemplateFromText(R"({"objects": [{
        "name": "Boom",
        "components": [{"type": "ParticleEffect", "fields": {"delayDestroy": 0.5,
            "soundList": [{"ref": "Boom/Bang", "component": "AudioWithDelay"}],
            "particle": {"ref": "Boom/Sparks"}}}],
        "children": [
            {"name": "Sparks", "components": [{"type": "ParticleSystem",
                "fields": {"Duration": 1, "Looping": false, "PlayOnAwake": false}}]},
            {"name": "Bang", "components": [
                {"type": "AudioSource", "fields": {"Clip": "Assets/ProjectRes/Sounds/click.wav", "ClipLength": 0.4}},
                {"type": "AudioWithDelay", "fields": {"ASource": {"ref": "Boom/Bang"}, "DelayTime": 1.5}}]}]}]})",
                                                                 "Boom");
    ASSERT_NE(original, nullptr);
    GameObject* copy = engine::Object::Instantiate(original);
    auto* effect = copy->GetComponent<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->soundList.size(), 1u);
    ASSERT_TRUE(effect->soundList[0]);
    // The parent must be the copy; if the references still pointed into the original, playing the
    // copy would sound and spark there.
    EXPECT_EQ(effect->soundList[0]->GetGameObject()->GetTransform()->Parent(), copy->GetTransform());
    EXPECT_EQ(effect->soundList[0]->ASource->GetGameObject(), effect->soundList[0]->GetGameObject());
    ASSERT_TRUE(effect->particle);
    EXPECT_EQ(effect->particle->GetTransform()->Parent(), copy->GetTransform());

    EXPECT_FLOAT_EQ(effect->Play(), 1.9f);
    EXPECT_TRUE(effect->soundList[0]->ASource->IsPlaying());
    // The checks fall at 1.8 and 2.0 seconds, on either side of the lifetime of 1.9.
    EXPECT_TRUE(AliveAfter(copy, 1.8));
    EXPECT_FALSE(AliveAfter(copy, 0.2));
    engine::Object::Destroy(original);
}

TEST_F(EffectsTest, PlayFindsItsOwnParticlesFirstAndTriggersTheSubEffect) {
    // The effect now has two particle systems, one on the child and one on its own object, and the
    // one on its own object must win.
    Effect effect = MakeEffect(1.0f, true);
    auto* own = effect.Object->AddComponent<ParticleSystem>();
    own->SetPlayOnAwake(false);
    auto* sub = effect.Object->AddComponent<CountingSubParticle>();
    effect.Fx->Init()->Play();
    EXPECT_EQ(effect.Fx->particle.Get(), own);
    EXPECT_EQ(sub->Triggers, 1);

    engine::LogCapture log;
    GameObject* bare = GameObject::Create("Bare");
    // Without any particles Play returns zero and logs the object's name, which helps to find the
    // faulty asset.
    EXPECT_FLOAT_EQ(bare->AddComponent<ParticleEffect>()->Play(), 0.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "effect without a particle system: Bare"));
}

TEST_F(EffectsTest, APathMarkerFadesOutThenRemovesItself) {
    GameObject* marker = GameObject::Create("PathNode");
    auto* renderer = marker->AddComponent<engine::MeshRenderer>();
    // The alpha of 0.9 is the start of the fade; the other channels must stay as they are, which
    // the red value checks.
    renderer->GetMaterial()->SetColor({1, 0.9f, 0.3f, 0.9f});
    marker->AddComponent<PathNodeEffect>()->meshRenderer = renderer;
    Engine::RunFor(1.5);
    EXPECT_GT(renderer->GetMaterial()->GetColor().a, 0.0f);
    EXPECT_LT(renderer->GetMaterial()->GetColor().a, 0.9f);
    EXPECT_FLOAT_EQ(renderer->GetMaterial()->GetColor().r, 1.0f);
    // This is 3.1 seconds after the start, when the fade is over but the marker still exists.
    Engine::RunFor(1.6);
    EXPECT_FLOAT_EQ(renderer->GetMaterial()->GetColor().a, 0.0f);
    // Faded, it lingers three seconds more.
    EXPECT_TRUE(AliveAfter(marker, 2.8));
    // The two checks fall at about 5.9 and 6.2 seconds, around the three seconds of fading and the
    // three of waiting.
    EXPECT_FALSE(AliveAfter(marker, 0.3));
}

TEST_F(EffectsTest, ABlinkFlashesFiveTimesThenPutsTheColourBack) {
    GameObject* model = GameObject::Create("Model");
    GameObject* body = GameObject::Create("Body", model->GetTransform());
    auto* skin = body->AddComponent<engine::SkinnedMeshRenderer>();
    skin->GetMaterial()->SetColor({0.2f, 0.4f, 0.6f, 1});
    // This is a plain object and not attached to the model: it is given the model and finds the
    // skinned renderer on the child below it.
    MatColorComponent colour(model);
    ASSERT_EQ(colour.mat, skin->GetMaterial());
    EXPECT_EQ(colour.originColor, engine::Color(0.2f, 0.4f, 0.6f, 1));

    colour.Blink({1, 0, 0, 1});
    Engine::RunFor(0.3);
    // Each flash starts again from the colour the blink began with.
    const engine::Color mid = colour.mat->GetColor();
    // Between the original 0.2 and the full 1.0, so the colour is caught on its way and the blink
    // is still running.
    EXPECT_GT(mid.r, 0.2f);
    EXPECT_LT(mid.r, 1.0f);
    // At 1.05 seconds all the flashes are over, and the colour must match the original exactly.
    Engine::RunFor(0.75);
    EXPECT_EQ(colour.mat->GetColor(), colour.originColor);

    colour.Blink({0, 1, 0, 1});
    Engine::RunFor(0.1);
    colour.Resume();
    EXPECT_EQ(colour.mat->GetColor(), colour.originColor);
    // More time passes after Resume to show that the interrupted blink does not come back and
    // change the colour again.
    Engine::RunFor(0.5);
    EXPECT_EQ(colour.mat->GetColor(), colour.originColor);

    // A model without a skinned renderer leaves the material null, and both calls must accept
    // that.
    MatColorComponent none(GameObject::Create("NoSkin"));
    EXPECT_EQ(none.mat, nullptr);
    none.Blink({1, 1, 1, 1});
    none.Resume();
}

// Frame events of the model's clips play the authored effects and sounds.
class AniFrameEventTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The registry is shared between tests, so it is emptied before new components are made.
        framework::FrameworkRegistry::Clear();
        GameObject* framework = GameObject::Create("Framework");
        framework->AddComponent<framework::ResourceComponent>()->m_ResourceMode = framework::ResourceMode::Editor;
        // The code under test finds the sound component through this global pointer, which
        // TearDown sets back to null so that no later test meets a stale one.
        GameEntry::Sound = framework->AddComponent<framework::SoundComponent>();
        // The sound group is needed before a sound can be played in it; the events here use the
        // one for sounds placed in space.
        GameEntry::Sound->AddSoundGroup("Space", true, false, 1.0f, 30);
    }
    void TearDown() override {
        GameEntry::Sound = nullptr;
        framework::FrameworkRegistry::Clear();
        EffectsTest::TearDown();
    }
    std::size_t SoundsPlayed() {
        for (int i = 0; i < 5; ++i) {
            // Framework components are advanced by hand here, apart from the engine's frames. Five
            // updates give a requested sound time to reach the backend.
            framework::FrameworkRegistry::Update(0.02f, 0.02f);
        }
        // The count is the total since SetUp, not the number since the last call. The cast relies
        // on the headless backend being the one in use.
        return static_cast<framework::HeadlessSoundBackend&>(GameEntry::Sound->Backend()).Played().size();
    }
};

TEST_F(AniFrameEventTest, ClipEventsPlayTheAuthoredEffectsAndSounds) {
    GameObject* model = GameObject::Create("Model");
    model->GetTransform()->SetPosition({3, 0, 4});
    auto* animator = model->AddComponent<engine::Animator>();
    // The clip lasts one second, with the effect event at 0.2 and the sound event at 0.4. Both are
    // found by the method names given here.
    animator->AddState({"Attack", 1.0f, true, 1.0f, {{0.2f, "OnAttackEffect"}, {0.4f, "OnAttackSound"}}, {}});
    auto* events = model->AddComponent<AniFrameEvent>();
    Effect attack = MakeEffect(0.5f, false);
    // The effect lasts half a second and would otherwise remove itself, leaving the pointers held
    // here unusable.
    attack.Fx->dontDestroy = true;
    events->attackEffect = attack.Fx;
    // The spaces around the name must be trimmed, as the path checked below contains none.
    events->attackSound = "  ng_attack  ";

    Engine::RunFor(0.3);
    EXPECT_TRUE(attack.Particles->IsPlaying());
    // This reaches 0.5 seconds: past the sound event, yet before the clip could come round to it
    // again.
    Engine::RunFor(0.2);
    ASSERT_EQ(SoundsPlayed(), 1u);
    const auto& played = static_cast<framework::HeadlessSoundBackend&>(GameEntry::Sound->Backend()).Played().back();
    EXPECT_EQ(played.SoundAssetName, "Assets/ProjectRes/Sounds/ng_attack.wav");
    ASSERT_TRUE(played.WorldPosition.has_value());
    // The sound is placed where the model stands, not at the effect, which was left at its default
    // position.
    EXPECT_EQ(*played.WorldPosition, glm::vec3(3, 0, 4));

    // A name of nothing but white space counts as no sound, and unassigned effects are skipped.
    // The total therefore stays at the one sound played before.
    events->attackSound = " \t ";
    events->OnAttackSound();
    events->skillEffect1 = nullptr;
    events->OnSkillEffect_1();
    events->OnSkillEffect_2();
    events->PlaySound();
    EXPECT_EQ(SoundsPlayed(), 1u);
}

} // namespace

} // namespace rb::test
