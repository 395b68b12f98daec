#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Maths.h"

namespace rb::engine {
class Camera;
class GameObject;
class Image;
class Slider;
class Text;
} // namespace rb::engine

namespace rb::framework {
class Asset;
} // namespace rb::framework

namespace rb {

// The display over a pawn: the player's name, an expression picture for a few seconds and floating texts
// that pop up, drift upwards and fade. It turns with the game camera, so it always reads flat to the screen.
class UIPawnTop : public engine::Behaviour {
public:
    static constexpr const char* HideExpressionTimer = "HideExpression";
    static constexpr float ExpressionSeconds = 3.0f;
    static constexpr float FloatRiseSeconds = 0.5f;
    static constexpr float FloatFadeSeconds = 2.0f;

    // Set in the model.
    engine::Text* pawnName = nullptr;
    // Laid out, not used by the logic.
    float heightOffset = 0.5f;
    engine::Slider* hpSlider = nullptr;
    engine::Image* expression = nullptr;
    // An object with a text label, kept inactive.
    engine::GameObject* floatTextTemplate = nullptr;
    // How far a floating text rises, in world units.
    float floatTextHeight = 0.5f;
    // Found by the tag "GameCamera" before the first frame.
    engine::Camera* faceCamera = nullptr;

    void Start() override;
    void LateUpdate() override;

    void RefreshName(const std::string& newName);
    void EnableName(bool bShow);
    void SetHeight(float height);
    // The load-success callback of an expression texture.
    void OnLoadExpression(const std::string& assetName, std::shared_ptr<framework::Asset> asset, float duration,
                          const std::any& userData);
    void HideExpression();
    void ShowFloatText(const std::string& cont, const engine::Color& color);
    void ShowHungerFloatText(const std::string& cont);
    // A change of the pawn's money as a floating text: "+346" in green, "-300" in red; nothing for a change
    // that rounds to no whole unit.
    void ShowMoneyChange(double delta);
    // The text and colour of a money change; an empty text when nothing is to be shown.
    static std::string MoneyChangeText(double delta);
    static engine::Color MoneyChangeColor(double delta);
};

} // namespace rb
