#pragma once

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace rb::engine {

// Readable rectangles in failure messages.
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.X << ", " << rect.Y << ", " << rect.Width << ", " << rect.Height << "}";
}

} // namespace rb::engine

namespace rb::engine::test {

// A fresh engine with a 1080 x 1920 screen, and small builders for UI trees.
class UITest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSize({1080.0f, 1920.0f});
    }
    void TearDown() override { Engine::Reset(); }

    static Canvas* MakeCanvas(const std::string& name, int order, Transform* parent = nullptr) {
        GameObject* object = GameObject::CreateUI(name, parent);
        auto* canvas = object->AddComponent<Canvas>();
        if (parent != nullptr) {
            canvas->SetOverrideSorting(true);
            Stretch(*object->GetRectTransform());
        }
        canvas->SetSortingOrder(order);
        object->AddComponent<GraphicRaycaster>();
        return canvas;
    }

    // A UI object under `parent` whose lower-left corner sits at `low` in the parent's rectangle (measured
    // from that rectangle's lower-left corner).
    static GameObject* MakeBox(const std::string& name, Component* parent, glm::vec2 low, glm::vec2 size) {
        GameObject* object = GameObject::CreateUI(name, parent->GetTransform());
        RectTransform* rect = object->GetRectTransform();
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
        rect->SetPivot({0.0f, 0.0f});
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(low);
        return object;
    }

    static Image* MakeImage(const std::string& name, Component* parent, glm::vec2 low, glm::vec2 size) {
        return MakeBox(name, parent, low, size)->AddComponent<Image>();
    }

    // The start of a PNG file of 64 x 32 pixels: as much as the engine reads of one.
    static void WritePngHeader(const std::string& path) {
        const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                      'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 32};
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
    }

    static void Stretch(RectTransform& rect) {
        rect.SetAnchorMin({0.0f, 0.0f});
        rect.SetAnchorMax({1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        rect.SetAnchoredPosition({0.0f, 0.0f});
    }
};

} // namespace rb::engine::test
