/*
 * Checks how the animation component turns calls and pawn movement into parameters of the model's
 * animator, and how it places loaded effects. The fixture spawns a figure, adds the component and
 * initialises it without a pawn; tests that need another start call Fresh or Init again. Parameter
 * tests read the animator right after the call, while the state machine tests run frames so that
 * the written values can change the state. The animator is looked up anew through Model, inactive
 * children included, because Fresh replaces the figure.
 */
#include "world/AnimeComponent.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "WorldFxFixture.h"
#include "engine/Log.h"
#include "engine/Maths.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "framework/resource/Asset.h"
#include "world/ParticleEffect.h"
#include "world/PawnEntity.h"

namespace rb::test {

namespace {

using engine::Animator;
using engine::Engine;
using engine::GameObject;

class AnimeComponentTest : public WorldFxFixture {
protected:
    void SetUp() override {
        WorldFxFixture::SetUp();
        Fresh(true);
    }
    // A new figure, its model active or not, with an initialised component.
    void Fresh(bool bModelActive) {
        // SetUp has already made one figure, so later calls must remove it before spawning the
        // next.
        if (m_Role != nullptr) {
            engine::Object::Destroy(m_Role);
        }
        m_Role = SpawnRole();
        // A fatal assertion leaves just this helper, which keeps the lines below from using a null
        // figure.
        ASSERT_NE(m_Role, nullptr);
        // Activity is set before the component is initialised, so Init also has to cope with a
        // model that is already inactive.
        Model()->GetGameObject()->SetActive(bModelActive);
        m_Anime = m_Role->AddComponent<AnimeComponent>()->Init(nullptr);
    }
    // The argument includes inactive children; without it the lookup would miss the model in the
    // inactive cases.
    Animator* Model() const { return m_Role->GetComponentInChildren<Animator>(true); }

    GameObject* m_Role = nullptr;
    AnimeComponent* m_Anime = nullptr;
};

TEST_F(AnimeComponentTest, InitFindsTheModelsAnimatorAndItsParametersInOrder) {
    // The flags are raised first so that the second Init visibly has to clear them.
    m_Anime->bDead = m_Anime->bAttack = m_Anime->bFrozen = true;
    EXPECT_EQ(m_Anime->Init(nullptr), m_Anime);
    EXPECT_EQ(m_Anime->ani.Get(), Model());
    EXPECT_FALSE(m_Anime->bDead || m_Anime->bAttack || m_Anime->bFrozen);
    ASSERT_EQ(m_Anime->aniParams.size(), Model()->Parameters().size());
    // Names are compared by position, so the order of the animator's own list must be kept too.
    for (std::size_t i = 0; i < m_Anime->aniParams.size(); ++i) {
        EXPECT_EQ(m_Anime->aniParams[i], Model()->Parameters()[i].Name);
    }
    // Every parameter the component writes is authored on the shipped figure.
    for (const char* name : {"IsMove", "Jump", "CollectID", "Operate", "Dead", "Relive", "AnyTrigger", "Work"}) {
        EXPECT_NE(std::find(m_Anime->aniParams.begin(), m_Anime->aniParams.end(), name), m_Anime->aniParams.end())
            << name;
    }
}

TEST_F(AnimeComponentTest, AnInactiveModelTakesOnlyReliveAndOperate) {
    struct Case {
        const char* Name;
        std::function<void(AnimeComponent&)> Call;
        std::function<bool(const Animator&)> Written;
        bool bReachesInactive;
    };
    auto trigger = [](const char* name) { return [name](const Animator& a) { return a.GetTrigger(name); }; };
    // Each row pairs a call with a check that its value arrived. Relive, Operate and DoWork reach
    // an inactive model; Jump, Dead, Collect and CollectDone are dropped there.
    const Case cases[] = {
        {"Jump", [](AnimeComponent& c) { c.Jump(); }, trigger("Jump"), false},
        {"Dead", [](AnimeComponent& c) { c.Dead(); }, trigger("Dead"), false},
        {"Collect", [](AnimeComponent& c) { c.Collect(2); },
         [](const Animator& a) { return a.GetInteger("CollectID") == 2; }, false},
        {"CollectDone",
         [](AnimeComponent& c) {
             // The value 3 is written straight to the animator, past the component, so that the
             // reset to 0 can be seen. On an inactive model it stays 3 and the check yields false.
             c.ani->SetInteger("CollectID", 3);
             c.CollectDone();
         },
         [](const Animator& a) { return a.GetInteger("CollectID") == 0; }, false},
        {"Relive", [](AnimeComponent& c) { c.Relive(); }, trigger("Relive"), true},
        {"Operate", [](AnimeComponent& c) { c.Operate(); }, trigger("Operate"), true},
        {"DoWork", [](AnimeComponent& c) { c.DoWork(true); }, [](const Animator& a) { return a.GetBool("Work"); },
         true},
    };
    for (bool bActive : {true, false}) {
        for (const Case& c : cases) {
            // A new figure for each row keeps a trigger set by one call from counting for the
            // next.
            Fresh(bActive);
            c.Call(*m_Anime);
            // No frame runs between the call and this check, so the value is read as written,
            // before the state machine can act on it.
            EXPECT_EQ(c.Written(*Model()), bActive || c.bReachesInactive) << c.Name << (bActive ? " active" : "");
        }
    }
}

TEST_F(AnimeComponentTest, FrozenNeedsAnEnabledAnimatorAndOtherStatesDoNothing) {
    // Neither of these states may set the frozen flag or fire its trigger through Play.
    m_Anime->Play(EAniStatus::Dead);
    m_Anime->Play(EAniStatus::Walk);
    EXPECT_FALSE(m_Anime->bFrozen);
    EXPECT_FALSE(Model()->GetTrigger("AnyTrigger"));

    // With the animator disabled, both the flag and the trigger must stay untouched, so the
    // component never claims a freeze that the model does not show.
    Model()->SetEnabled(false);
    m_Anime->Frozen();
    EXPECT_FALSE(m_Anime->bFrozen);
    EXPECT_FALSE(Model()->GetTrigger("AnyTrigger"));

    Model()->SetEnabled(true);
    m_Anime->Frozen();
    EXPECT_TRUE(m_Anime->bFrozen);
    EXPECT_TRUE(Model()->GetTrigger("AnyTrigger"));
    m_Anime->UnFrozen();
    EXPECT_FALSE(m_Anime->bFrozen);
}

TEST_F(AnimeComponentTest, SkillTriggerIsNamedByTheDecimalIdAndSpeedReachesTheAnimator) {
    // The parameter is added by the test, and after Init, so the skill call works although the
    // name is not in the list that Init gathered.
    Model()->AddParameter("Skill_12", engine::AnimatorParameterType::Trigger);
    m_Anime->UseSkill(12);
    EXPECT_TRUE(Model()->GetTrigger("Skill_12"));
    // Guards against a name cut short, since Skill_1 is a prefix of Skill_12.
    EXPECT_FALSE(Model()->GetTrigger("Skill_1"));
    m_Anime->SetAniSpeed(0.5f);
    EXPECT_FLOAT_EQ(Model()->Speed(), 0.5f);
}

TEST_F(AnimeComponentTest, WithoutAnAnimatorEveryOperationIsIgnored) {
    GameObject* bare = GameObject::Create("Bare");
    // The object has no model below it, so Init finds no animator and must still return a usable
    // component.
    AnimeComponent* anime = bare->AddComponent<AnimeComponent>()->Init(nullptr);
    EXPECT_FALSE(anime->ani);
    EXPECT_TRUE(anime->aniParams.empty());
    anime->Relive();
    anime->Operate();
    anime->Jump();
    anime->Frozen();
    anime->UseSkill(1);
    anime->DoWork(true);
    anime->SetAniSpeed(2.0f);
    EXPECT_FALSE(anime->bFrozen);
    // The per-frame update has to tolerate the missing animator and the missing pawn as well.
    Engine::RunFrames(2);
}

TEST_F(AnimeComponentTest, TheWalkAnimationFollowsThePawnUnlessTheModelIsInactive) {
    auto* pawn = m_Role->AddComponent<PawnEntity>();
    // Init is run again to hand over the pawn, as the fixture initialised the component with none.
    m_Anime->Init(pawn);
    pawn->IsMoving = true;
    Engine::RunFrames(2);
    EXPECT_TRUE(Model()->GetBool("IsMove"));
    EXPECT_EQ(Model()->CurrentStateName(), "Walk");
    // The walking figure bobs.
    float highest = 0.0f;
    // The peak over 40 frames is taken because a single sample could catch the low point of the
    // bob.
    for (int i = 0; i < 40; ++i) {
        Engine::RunFrames(1);
        highest = std::max(highest, Model()->GetTransform()->LocalPosition().y);
    }
    EXPECT_GT(highest, 0.08f);
    pawn->IsMoving = false;
    Engine::RunFrames(2);
    EXPECT_FALSE(Model()->GetBool("IsMove"));
    EXPECT_EQ(Model()->CurrentStateName(), "Idle");

    // IsMove is false at this point, so it would turn true if the component still wrote to the
    // inactive model.
    Model()->GetGameObject()->SetActive(false);
    pawn->IsMoving = true;
    Engine::RunFrames(2);
    EXPECT_FALSE(Model()->GetBool("IsMove"));
}

// The figure's authored state machine answers the triggers of death and revival.
TEST_F(AnimeComponentTest, TheFigureDiesAndRevivesThroughItsStateMachine) {
    // The state machine needs a frame to enter its first state before any trigger is sent.
    Engine::RunFrames(1);
    EXPECT_EQ(Model()->CurrentStateName(), "Idle");
    m_Anime->Dead();
    Engine::RunFrames(1);
    EXPECT_EQ(Model()->CurrentStateName(), "Dead");
    // Death holds until revival, the figure lying down.
    const glm::quat upright = Model()->GetTransform()->LocalRotation();
    Engine::RunFor(3.0);
    EXPECT_EQ(Model()->CurrentStateName(), "Dead");
    EXPECT_GT(engine::Maths::Angle(Model()->GetTransform()->LocalRotation(), upright), 80.0f);
    m_Anime->Relive();
    Engine::RunFrames(1);
    EXPECT_EQ(Model()->CurrentStateName(), "Relive");
    // No further call is made: the revival ends by itself and leads back to Idle within the
    // second.
    Engine::RunFor(1.0);
    EXPECT_EQ(Model()->CurrentStateName(), "Idle");
    EXPECT_LT(engine::Maths::Angle(Model()->GetTransform()->LocalRotation(), upright), 0.01f);
}

TEST_F(AnimeComponentTest, ALoadedEffectIsClonedAtThePositionAndPlayed) {
    auto asset = std::make_shared<framework::TemplateAsset>();
    // Playing on awake is turned off, so a playing particle system later proves that the callback
    // started the effect.
    asset->Roots.push_back(engine::StageLoader::TemplateFromText(
        R"({"objects": [{"name": "Spark", "components": [
            {"type": "ParticleSystem", "fields": {"PlayOnAwake": false, "Looping": false}},
            {"type": "ParticleEffect"}]}]})",
        "Spark"));
    ASSERT_TRUE(asset->Alive());

    // The last argument carries the position for the clone; the path and the duration have no
    // bearing on the checks here.
    m_Anime->LoadEffectCallback("Assets/Fx/Spark.mold", asset, 0.0f, glm::vec3(1, 2, 3));
    auto sparks = [] {
        std::vector<ParticleEffect*> found;
        // Effects are filtered by name, so others that may exist in the scene are not counted.
        for (ParticleEffect* effect : engine::Object::FindObjectsOfType<ParticleEffect>()) {
            if (effect->GetGameObject()->Name() == "Spark") {
                found.push_back(effect);
            }
        }
        return found;
    };
    ASSERT_EQ(sparks().size(), 1u);
    ParticleEffect* spark = sparks()[0];
    EXPECT_EQ(spark->GetTransform()->Position(), glm::vec3(1, 2, 3));
    ASSERT_TRUE(spark->particle);
    EXPECT_TRUE(spark->particle->IsPlaying());

    engine::LogCapture log;
    // A position of the wrong type and an asset that is not a template are both refused: each logs
    // one error and neither creates a clone.
    m_Anime->LoadEffectCallback("Assets/Fx/Spark.mold", asset, 0.0f, std::string("no position"));
    m_Anime->LoadEffectCallback("Assets/Fx/Text.txt", std::make_shared<framework::TextAsset>(), 0.0f, glm::vec3(0));
    EXPECT_EQ(sparks().size(), 1u);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 2u);
}

} // namespace

} // namespace rb::test
