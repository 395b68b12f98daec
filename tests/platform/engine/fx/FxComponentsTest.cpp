/*
 * Sets up components the way authored data does, by type and field name with JSON values, and
 * checks that they then behave in the running engine. Values go through the component registry,
 * which answers with a result code for a bad value or an unknown field. The tests then look at
 * what comes out: collected render items, animator states, object poses and clip lengths. Rejected
 * values are tried after good ones, so the later checks also show that the good ones were kept.
 */
#include "FxTestSupport.h"

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveRenderer.h"

using namespace rb::engine;
using Result = ComponentRegistry::SetResult;

namespace {

class FxComponentsTest : public rb::engine::testing::FxTest {
protected:
    // Shortens the calls below; the type name has to match the component that is passed, as the
    // registry looks fields up by name.
    Result Set(Component& component, const char* type, const char* field, const nlohmann::json& value) {
        return ComponentRegistry::SetField(component, type, field, value, nullptr);
    }
};

TEST_F(FxComponentsTest, AuthoredPrimitiveRendererIsDrawnWithItsShapeColourAndPlace) {
    GameObject* object = GameObject::Create("Tile");
    object->GetTransform()->SetPosition({1.0f, 2.0f, 3.0f});
    Component* component = ComponentRegistry::Add(*object, "PrimitiveRenderer");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(Set(*component, "PrimitiveRenderer", "Shape", "Cylinder"), Result::Ok);
    EXPECT_EQ(Set(*component, "PrimitiveRenderer", "Color", {1.0, 0.5, 0.0}), Result::Ok);
    EXPECT_EQ(Set(*component, "PrimitiveRenderer", "Shape", "Sphere"), Result::BadValue);
    EXPECT_EQ(Set(*component, "PrimitiveRenderer", "Colour", {1, 1, 1}), Result::UnknownField);

    // Neither a renderer on an inactive object nor a disabled renderer may be collected, so
    // exactly one item is left.
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->AddComponent<PrimitiveRenderer>();
    hidden->SetActive(false);
    GameObject::Create("Off")->AddComponent<MeshRenderer>()->SetEnabled(false);

    const auto items = Renderer::CollectLive();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Type, RenderItem::Kind::Primitive);
    EXPECT_EQ(items[0].Shape, PrimitiveShape::Cylinder);
    // Three authored numbers are enough for a colour; alpha is then 1.
    EXPECT_EQ(items[0].Tint, Color(1.0f, 0.5f, 0.0f, 1.0f));
    // The fourth column of a glm matrix holds the translation.
    EXPECT_EQ(glm::vec3(items[0].World[3]), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(FxComponentsTest, AuthoredAnimatorTableDrivesItsStates) {
    GameObject* model = GameObject::Create("Model");
    auto* animator = static_cast<Animator*>(ComponentRegistry::Add(*model, "Animator"));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(Set(*animator, "Animator", "Parameters",
                  nlohmann::json::parse(
                      R"([{"name":"Dead","type":"Trigger"},{"name":"Work","type":"Bool","default":true}])")),
              Result::Ok);
    EXPECT_EQ(Set(*animator, "Animator", "States",
                  nlohmann::json::parse(R"([{"name":"Idle"},{"name":"Die","length":2,"loop":false}])")),
              Result::Ok);
    // Without a "from" the transition applies to the current state, here Idle, and a condition
    // without a "mode" asks for the parameter to be set.
    EXPECT_EQ(Set(*animator, "Animator", "Transitions",
                  nlohmann::json::parse(R"([{"to":"Die","conditions":[{"parameter":"Dead"}]}])")),
              Result::Ok);
    // The unknown type rejects the table and leaves the earlier one in force: Work keeps its
    // default of true and Dead can still be set.
    EXPECT_EQ(Set(*animator, "Animator", "Parameters", nlohmann::json::parse(R"([{"name":"X","type":"Vector"}])")),
              Result::BadValue);
    EXPECT_TRUE(animator->GetBool("Work"));
    animator->SetTrigger("Dead");
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Die");
}

// A state's keys move the animator's object from where it rested, between keys in time and round again for a
// loop; a state without keys puts it back.
TEST_F(FxComponentsTest, KeyedStatesMoveTheirObjectFromItsRestPose) {
    GameObject* model = GameObject::Create("Model");
    model->GetTransform()->SetLocalPosition({1, 0, 0});
    auto* animator = static_cast<Animator*>(ComponentRegistry::Add(*model, "Animator"));
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(Set(*animator, "Animator", "Parameters", nlohmann::json::parse(R"([{"name":"IsMove","type":"Bool"}])")),
              Result::Ok);
    // The keys are out of time order on purpose; the animator has to play them by time, 0, 0.2,
    // 0.4. Their positions are offsets from the rest pose and do not replace it, so x stays at 1
    // while y rises from 0 to 0.2.
    EXPECT_EQ(Set(*animator, "Animator", "States", nlohmann::json::parse(R"([{"name":"Idle"},
        {"name":"Walk","length":0.4,"keys":[{"time":0.2,"position":[0,0.2,0],"rotation":[0,0,10]},
                                             {"time":0,"position":[0,0,0]},{"time":0.4}]}])")),
              Result::Ok);
    EXPECT_EQ(Set(*animator, "Animator", "Transitions", nlohmann::json::parse(R"([
        {"from":"Idle","to":"Walk","conditions":[{"parameter":"IsMove"}]},
        {"from":"Walk","to":"Idle","conditions":[{"parameter":"IsMove","mode":"IfNot"}]}])")),
              Result::Ok);
    // A key time that is not a number rejects the whole table, and Idle and Walk stay usable
    // below.
    EXPECT_EQ(Set(*animator, "Animator", "States", nlohmann::json::parse(R"([{"name":"Odd","keys":[{"time":"x"}]}])")),
              Result::BadValue);
    Engine::RunFor(0.5);
    EXPECT_EQ(model->GetTransform()->LocalPosition(), glm::vec3(1, 0, 0));

    animator->SetBool("IsMove", true);
    Engine::Frame();
    ASSERT_EQ(animator->CurrentStateName(), "Walk");
    // 0.1 into the clip is halfway up.
    Engine::RunFor(0.1);
    EXPECT_NEAR(model->GetTransform()->LocalPosition().y, 0.1f, 1e-4f);
    Engine::RunFor(0.1);
    EXPECT_NEAR(model->GetTransform()->LocalPosition().y, 0.2f, 1e-4f);
    EXPECT_NEAR(model->GetTransform()->LocalEulerAngles().z, 10.0f, 1e-2f);
    EXPECT_EQ(model->GetTransform()->LocalPosition().x, 1.0f);
    // Round again: 0.5 into the looping clip is where 0.1 was.
    Engine::RunFor(0.3);
    EXPECT_NEAR(model->GetTransform()->LocalPosition().y, 0.1f, 1e-4f);

    animator->SetBool("IsMove", false);
    Engine::Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(model->GetTransform()->LocalPosition(), glm::vec3(1, 0, 0));
    // glm's quaternion constructor takes w first, so this is the identity, and the roll from the
    // keys has to be gone.
    EXPECT_LT(Maths::Angle(model->GetTransform()->LocalRotation(), glm::quat(1, 0, 0, 0)), 1e-3f);
}

TEST_F(FxComponentsTest, AudioSourceTakesItsLengthFromTheResolverUnlessAuthored) {
    AudioSource::SetClipLengthResolver(
        [](const std::string& clip) { return clip == "Assets/Sounds/cost.wav" ? 1.5f : 0.0f; });
    GameObject* object = GameObject::Create("Speaker");
    auto* resolved = static_cast<AudioSource*>(ComponentRegistry::Add(*object, "AudioSource"));
    EXPECT_EQ(Set(*resolved, "AudioSource", "Clip", "Assets/Sounds/cost.wav"), Result::Ok);
    EXPECT_FLOAT_EQ(resolved->ClipLength(), 1.5f);
    auto* authored = static_cast<AudioSource*>(ComponentRegistry::Add(*object, "AudioSource"));
    // The length is set before the clip, so this also shows that naming a clip the resolver knows
    // does not overwrite an authored length.
    EXPECT_EQ(Set(*authored, "AudioSource", "ClipLength", 0.25), Result::Ok);
    EXPECT_EQ(Set(*authored, "AudioSource", "Clip", "Assets/Sounds/cost.wav"), Result::Ok);
    EXPECT_FLOAT_EQ(authored->ClipLength(), 0.25f);
    // The resolver is shared by all sources and would outlive this test, so it is removed again.
    AudioSource::SetClipLengthResolver(nullptr);
}

} // namespace
