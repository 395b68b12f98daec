#pragma once

#include <vector>

#include "engine/Behaviour.h"

namespace rb::engine {
class Button;
class GameObject;
class Slider;
} // namespace rb::engine

namespace rb {

// The small settings panel of the HUD: the language (stored for the next start, when the start-up reads it),
// and the music and effect volumes, which apply at once. Everything is kept through the settings store.
class UISettings : public engine::Behaviour {
public:
    // Set in the form.
    engine::GameObject* root = nullptr;
    engine::Button* openBtn = nullptr;
    engine::Button* closeBtn = nullptr;
    // Simplified Chinese, Traditional Chinese, English, Korean, in that order.
    std::vector<engine::Button*> languageBtns;
    engine::Slider* musicSlider = nullptr;
    engine::Slider* soundSlider = nullptr;

    void Awake() override;

    void Show();
    void Hide();
    void OnClickLanguage(int index);
    void OnVolumeChange();

private:
    void MarkLanguage();
};

} // namespace rb
