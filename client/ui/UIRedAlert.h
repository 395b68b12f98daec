#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace rb::engine {
class GameObject;
} // namespace rb::engine

namespace rb {

// A vertical strip of short-lived alert lines: each new line appears at the template's place, pushes the
// older ones up and fades out.
class UIRedAlert : public engine::Behaviour {
public:
    // Set in the scene: a line holding a text element; hidden after start.
    engine::GameObject* textTemplate = nullptr;
    // Lines on screen, oldest first.
    std::vector<engine::Ref<engine::GameObject>> itemList;
    float itemHeight = 0.0f;
    // Seconds a line takes to fade out.
    float colorDuration = 5.0f;

    void Start() override;
    void Show(const std::string& content);

    // The gap kept between two lines.
    static constexpr float LineGap = 10.0f;

private:
    void MoveUp();
};

} // namespace rb
