#include "ui/UIPawnTop.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "framework/resource/Asset.h"
#include "shell/TextFormat.h"

namespace rb {

void UIPawnTop::Start() {
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("GameCamera")) {
        faceCamera = camera->GetComponent<engine::Camera>();
    }
}

void UIPawnTop::LateUpdate() {
    if (faceCamera == nullptr) {
        return;
    }
    // Looks along the camera's forward direction rather than at the camera, so the display stays
    // parallel to the screen wherever it stands. With no camera rotation and a position of (2, 1,
    // 0), the target is (2, 1, 1) with +y up.
    const glm::quat rotation = faceCamera->GetTransform()->Rotation();
    engine::Transform* self = GetTransform();
    self->LookAt(self->Position() + rotation * glm::vec3(0.0f, 0.0f, 1.0f), rotation * glm::vec3(0.0f, 1.0f, 0.0f));
}

void UIPawnTop::RefreshName(const std::string& newName) {
    if (pawnName != nullptr) {
        pawnName->SetText(newName);
    }
}

void UIPawnTop::EnableName(bool bShow) {
    if (pawnName != nullptr) {
        pawnName->GetGameObject()->SetActive(bShow);
    }
}

void UIPawnTop::SetHeight(float height) {
    // Also resets the local x and z to 0.
    GetTransform()->SetLocalPosition({0.0f, height, 0.0f});
}

void UIPawnTop::OnLoadExpression(const std::string& assetName, std::shared_ptr<framework::Asset> asset,
                                 float /*duration*/, const std::any& /*userData*/) {
    // The cast gives null for a null asset as well as for another asset type, so both end in the
    // error below.
    const auto* texture = dynamic_cast<const framework::TextureAsset*>(asset.get());
    if (texture == nullptr) {
        engine::Log::Error("UIPawnTop: the expression " + assetName + " is no texture");
        return;
    }
    if (expression == nullptr) {
        return;
    }
    expression->SetEnabled(true);
    expression->SetSprite(
        engine::Sprite::FromTexture(std::make_shared<engine::Texture>(assetName, texture->Width, texture->Height)));
    // Each expression schedules its own hide; an earlier one's may end a newer one early.
    Invoke(HideExpressionTimer, ExpressionSeconds, [this] { HideExpression(); });
}

void UIPawnTop::HideExpression() {
    if (expression != nullptr) {
        expression->SetEnabled(false);
        expression->SetSprite(nullptr);
    }
}

void UIPawnTop::ShowFloatText(const std::string& cont, const engine::Color& color) {
    if (floatTextTemplate == nullptr) {
        engine::Log::Error("UIPawnTop: no floating text template on " + Name());
        return;
    }
    const glm::vec3 oriScale = floatTextTemplate->GetTransform()->LocalScale();
    engine::GameObject* clone = engine::Object::Instantiate(floatTextTemplate, GetTransform());
    // The clone is still inactive here, like its template, so the search has to include inactive
    // objects.
    engine::Text* text = clone->GetComponentInChildren<engine::Text>(true);
    if (text == nullptr) {
        engine::Log::Error("UIPawnTop: the floating text template has no text");
        engine::Object::Destroy(clone);
        return;
    }
    engine::Transform* transform = clone->GetTransform();
    transform->SetLocalScale(oriScale);
    clone->SetActive(true);

    // The target is fixed at the start: from y 2.0 with the default height it is 2.5.
    engine::Tweens::MoveY(transform, transform->Position().y + floatTextHeight, FloatRiseSeconds);
    // Grows to 3 times the size, then settles at 1.5 times, ending after 0.5 s. The fade must
    // outlast this, because its end destroys the transform used here.
    engine::Tweens::Scale(transform, oriScale * 3.0f, 0.2f)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([transform, oriScale] {
            engine::Tweens::Scale(transform, oriScale * 1.5f, 0.3f).SetEase(engine::Ease::OutQuad);
        });
    text->SetText(cont);
    text->SetColor(color);
    // InCubic keeps the text readable early on: halfway, after 1 s, only 1/8 of the fade is done.
    engine::Tweens::Fade(text, 0.0f, FloatFadeSeconds).SetEase(engine::Ease::InCubic).OnComplete([clone] {
        engine::Object::Destroy(clone);
    });
}

void UIPawnTop::ShowHungerFloatText(const std::string& cont) {
    ShowFloatText(cont, {0.0f, 183.0f / 255.0f, 1.0f, 1.0f});
}

std::string UIPawnTop::MoneyChangeText(double delta) {
    if (!std::isfinite(delta)) {
        return {};
    }
    const std::string amount = TextFormat::Thousands(std::abs(delta));
    if (amount == "0") {
        return {};
    }
    return (delta > 0 ? "+" : "-") + amount;
}

engine::Color UIPawnTop::MoneyChangeColor(double delta) {
    // Bright enough to read over pale tiles; the text's outline does the rest.
    return delta > 0 ? engine::Color{0.25f, 0.95f, 0.35f, 1.0f} : engine::Color{1.0f, 0.3f, 0.25f, 1.0f};
}

void UIPawnTop::ShowMoneyChange(double delta) {
    const std::string text = MoneyChangeText(delta);
    if (!text.empty()) {
        ShowFloatText(text, MoneyChangeColor(delta));
    }
}

} // namespace rb
