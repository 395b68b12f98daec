#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "UIFixture.h"
#include "engine/Ref.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/resource/Asset.h"
#include "ui/UIPawnTop.h"

namespace rb::test {

namespace {

using engine::GameObject;

// A display over a pawn in the world, with a name label, an expression picture and a floating text template.
class UIPawnTopTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        GameObject* pawn = GameObject::Create("Pawn");
        pawn->GetTransform()->SetPosition({4.0f, 0.0f, 2.0f});
        GameObject* canvas = GameObject::CreateUI("PawnTop", pawn->GetTransform());
        canvas->AddComponent<engine::Canvas>()->SetRenderMode(engine::Canvas::RenderMode::WorldSpace);
        m_Top = canvas->AddComponent<UIPawnTop>();
        m_Top->pawnName = GameObject::CreateUI("Name", canvas->GetTransform())->AddComponent<engine::Text>();
        m_Top->expression = GameObject::CreateUI("Expression", canvas->GetTransform())->AddComponent<engine::Image>();
        // The picture starts disabled, so finding it enabled later proves that a loaded expression
        // switched it on.
        m_Top->expression->SetEnabled(false);
        GameObject* floatText = GameObject::CreateUI("FloatText", canvas->GetTransform());
        floatText->AddComponent<engine::Text>();
        // This scale is the base for the sizes checked later: the clone peaks at 0.03, three times
        // the template, and settles at 0.015.
        floatText->GetTransform()->SetLocalScale(glm::vec3(0.01f));
        floatText->SetActive(false);
        m_Top->floatTextTemplate = floatText;
    }

    // Hands a texture straight to the load callback, so no resource loading is involved. The 64 x
    // 32 size lets the test recognise the sprite by its width.
    void LoadExpression(const std::string& name) {
        auto texture = std::make_shared<framework::TextureAsset>();
        texture->Name = name;
        texture->Width = 64;
        texture->Height = 32;
        m_Top->OnLoadExpression(name, texture, 0.0f, {});
    }

    UIPawnTop* m_Top = nullptr;
};

TEST_F(UIPawnTopTest, AFloatingTextRisesGrowsFadesAndGoes) {
    engine::Engine::Frame();
    m_Top->ShowHungerFloatText("+100");
    // Counted after the clone was added, so the clone is the last child at before - 1, and the
    // same number is the count expected once it is gone.
    const int before = m_Top->GetTransform()->ChildCount();
    GameObject* clone = m_Top->GetTransform()->GetChild(before - 1)->GetGameObject();
    ASSERT_NE(clone, m_Top->floatTextTemplate);
    EXPECT_TRUE(clone->ActiveSelf());
    engine::Text* text = clone->GetComponent<engine::Text>();
    EXPECT_EQ(text->GetText(), "+100");
    const float startY = clone->GetTransform()->Position().y;

    engine::Engine::RunFor(0.2);
    EXPECT_NEAR(clone->GetTransform()->LocalScale().x, 0.03f, 1e-4f);
    // This brings the total to 1.9 seconds, when the rise of 0.5 is complete but the text is not
    // yet fully transparent.
    engine::Engine::RunFor(1.7);
    EXPECT_NEAR(clone->GetTransform()->Position().y, startY + 0.5f, 1e-4f);
    EXPECT_NEAR(clone->GetTransform()->LocalScale().x, 0.015f, 1e-5f);
    EXPECT_NEAR(text->GetColor().g, 183.0f / 255.0f, 1e-5f);
    EXPECT_GT(text->GetColor().a, 0.0f);

    // The reference tells whether the object still exists without touching the raw pointer, which
    // may no longer be used after the next step.
    const engine::Ref<GameObject> alive(clone);
    engine::Engine::RunFor(0.2);
    EXPECT_EQ(m_Top->GetTransform()->ChildCount(), before - 1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}

// A money change reads as its signed whole amount, gains green and losses red; what rounds to nothing shows
// nothing, so a float of +0 never rises.
TEST_F(UIPawnTopTest, AMoneyChangeRisesAsItsSignedWholeAmountInItsColour) {
    struct Case {
        double Delta;
        const char* Text;
        bool bGain;
    };
    const Case cases[] = {
        {346.0, "+346", true}, {-300.0, "-300", false},       {1234.6, "+1,235", true},
        {-0.6, "-1", false},   {0.4, nullptr, true},          {-0.49, nullptr, false},
        {0.0, nullptr, true},  {std::nan(""), nullptr, true}, {-12000000.0, "-12,000,000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Delta);
        const int before = m_Top->GetTransform()->ChildCount();
        m_Top->ShowMoneyChange(c.Delta);
        if (c.Text == nullptr) {
            EXPECT_EQ(m_Top->GetTransform()->ChildCount(), before);
            continue;
        }
        ASSERT_EQ(m_Top->GetTransform()->ChildCount(), before + 1);
        const auto* text = m_Top->GetTransform()->GetChild(before)->GetGameObject()->GetComponent<engine::Text>();
        EXPECT_EQ(text->GetText(), c.Text);
        const engine::Color color = text->GetColor();
        EXPECT_EQ(color.g > color.r, c.bGain);
    }
}

TEST_F(UIPawnTopTest, AnExpressionHidesThreeSecondsAfterTheFirstOneLoaded) {
    LoadExpression("Assets/ProjectRes/UI/Texture/coin.png");
    EXPECT_TRUE(m_Top->expression->Enabled());
    EXPECT_EQ(m_Top->expression->GetSprite()->GetRect().Width, 64.0f);
    engine::Engine::RunFor(1.0);
    // The second picture arrives at 1.0 second and must not restart the countdown: at 2.9 the
    // picture is still shown, at 3.1 it is hidden.
    LoadExpression("Assets/ProjectRes/UI/Texture/panel.png");
    engine::Engine::RunFor(1.9);
    EXPECT_TRUE(m_Top->expression->Enabled());
    engine::Engine::RunFor(0.2);
    EXPECT_FALSE(m_Top->expression->Enabled());
    EXPECT_EQ(m_Top->expression->GetSprite(), nullptr);

    // An asset that is not a texture must leave the picture hidden.
    m_Top->OnLoadExpression("Assets/Resources/ClientMsgDef", std::make_shared<framework::TextAsset>(), 0.0f, {});
    EXPECT_FALSE(m_Top->expression->Enabled());
}

TEST_F(UIPawnTopTest, TurnsWithTheGameCameraWhenThereIsOne) {
    const glm::quat authored = glm::quat(glm::radians(glm::vec3(0.0f, 30.0f, 0.0f)));
    m_Top->GetTransform()->SetRotation(authored);
    engine::Engine::RunFrames(2);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_GT(std::abs(glm::dot(m_Top->GetTransform()->Rotation(), authored)), 0.99999f);

    GameObject* camera = GameObject::Create("GameCamera");
    camera->SetTag("GameCamera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform()->SetEulerAngles({65.0f, 20.0f, 0.0f});
    // The display has already run two frames without a camera, so Start is called again now that a
    // tagged one exists.
    m_Top->Start();
    engine::Engine::Frame();
    const glm::quat want = camera->GetTransform()->Rotation();
    const glm::quat got = m_Top->GetTransform()->Rotation();
    EXPECT_GT(std::abs(glm::dot(want, got)), 0.99999f);
}

} // namespace

} // namespace rb::test
