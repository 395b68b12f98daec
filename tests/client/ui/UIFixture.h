#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "ui/GameUIComponents.h"

namespace rb::test {

// A fresh engine on the manual clock, a 1080 x 1920 portrait screen and the shared UI types registered.
class UIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSize({1080.0f, 1920.0f});
        RegisterGameUIComponents();
    }
    void TearDown() override { engine::Engine::Reset(); }

    static engine::GameObject* MakeCanvas(const std::string& name) {
        engine::GameObject* object = engine::GameObject::CreateUI(name);
        object->AddComponent<engine::Canvas>();
        object->AddComponent<engine::GraphicRaycaster>();
        return object;
    }

    // A UI object whose lower-left corner sits at `low` in its parent's rectangle.
    static engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent, glm::vec2 low,
                                       glm::vec2 size) {
        engine::GameObject* object =
            engine::GameObject::CreateUI(name, parent != nullptr ? parent->GetTransform() : nullptr);
        engine::RectTransform* rect = object->GetRectTransform();
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
        rect->SetPivot({0.0f, 0.0f});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(low);
        return object;
    }
};

} // namespace rb::test
