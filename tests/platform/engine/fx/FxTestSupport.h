#pragma once

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/tween/IColorTarget.h"
#include "engine/tween/ITextTarget.h"

#include <gtest/gtest.h>

#include <memory>

namespace rb::engine::testing {

// A UI-like label: an engine component with a colour and a text, as the toolkit's Text is.
class FakeLabel : public Behaviour, public IColorTarget, public ITextTarget {
public:
    Color GetColor() const override { return m_Color; }
    void SetColor(const Color& color) override { m_Color = color; }
    const std::string& GetText() const override { return m_Text; }
    void SetText(std::string text) override { m_Text = std::move(text); }

    Color m_Color{1.0f};
    std::string m_Text;
};

// A fresh engine on a manual clock stepping `step` seconds a frame.
class FxTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(std::make_shared<ManualClock>(Step())); }
    void TearDown() override { Engine::Reset(); }
    virtual double Step() const { return 0.05; }
};

// The same on an 800 x 600 screen, put back to the default size afterwards.
class FxScreenTest : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        Screen::SetSize(1280, 720);
        FxTest::TearDown();
    }
};

} // namespace rb::engine::testing
