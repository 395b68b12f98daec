/*
 * Checks how buttons, sliders and input fields react to pointer input, keys and direct calls. A
 * test builds a small canvas with the UITest helpers, sends input through EventSystem or
 * PointerDriver, and compares the control's state and what its listeners collected with the
 * expected values. Pointer positions are chosen against the rectangles passed to MakeImage, so
 * changing a rectangle calls for new positions too.
 */
#include "UITestScene.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <vector>

namespace rb::engine::test {
namespace {

using ControlsTest = UITest;

TEST_F(ControlsTest, ButtonListenersRunInOrderAndRemoveAllDropsThem) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    auto* button = MakeImage("Dice", canvas, {0, 0}, {100, 100})->GetGameObject()->AddComponent<Button>();
    std::vector<int> calls;
    button->OnClick().AddListener([&] { calls.push_back(1); });
    // AddListener returns the handle that RemoveListener takes; this listener is gone before the
    // first click, so 2 is not recorded.
    const int second = button->OnClick().AddListener([&] { calls.push_back(2); });
    // A listener that replaces the button's actions, as a panel re-binding its button does.
    button->OnClick().AddListener([&] {
        calls.push_back(3);
        // The list is emptied and filled again while the click is still being delivered. The
        // closure is used after its own removal, so the event has to keep the running listener
        // alive, and the new listener waits for the next click: 1 and 3 first, then 4.
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener([&] { calls.push_back(4); });
    });
    button->OnClick().RemoveListener(second);

    ASSERT_TRUE(PointerDriver::Click("Canvas/Dice"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    ASSERT_TRUE(PointerDriver::Click("Canvas/Dice"));
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));

    button->OnClick().RemoveAllListeners();
    ASSERT_TRUE(PointerDriver::Click("Canvas/Dice"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ControlsTest, ControlsTintTheirGraphicByState) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* face = MakeImage("Start", canvas, {0, 0}, {100, 100});
    auto* button = face->GetGameObject()->AddComponent<Button>();
    EXPECT_EQ(face->DrawColor(), button->NormalColor);
    EventSystem::PointerDown({50, 50});
    EXPECT_EQ(face->DrawColor(), button->PressedColor);
    EventSystem::PointerUp({50, 50});
    button->SetInteractable(false);
    EXPECT_EQ(face->DrawColor(), button->DisabledColor);
}

TEST_F(ControlsTest, SliderValuesNotifyOnlyWhenAskedAndFollowThePointer) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    Image* track = MakeImage("Count", canvas, {100, 100}, {400, 40});
    auto* slider = track->GetGameObject()->AddComponent<Slider>();
    RectTransform* fill = MakeImage("Fill", track->GetRectTransform(), {0, 0}, {0, 0})->GetRectTransform();
    Stretch(*fill);
    slider->m_FillRect = fill;
    std::vector<float> told;
    slider->OnValueChanged().AddListener([&](float value) { told.push_back(value); });

    slider->SetValue(0.5f);
    slider->SetValue(0.5f); // unchanged: no notification
    slider->SetValue(7.0f); // clamped to 1
    // Moves the value and the fill without telling the listeners. A quarter of the 400 wide track
    // is the 100 wide fill checked below.
    slider->SetValueWithoutNotify(0.25f);
    EXPECT_EQ(told, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_EQ(fill->WorldRect(), (Rect{100, 100, 100, 40}));

    // Pressing at three quarters, then dragging past the end.
    told.clear();
    // The track spans x from 100 to 500, so 400 gives (400 - 100) / 400 = 0.75; 700 lies beyond it
    // and is clamped to 1. The release at the same place adds no third notification.
    EventSystem::PointerDown({400, 120});
    EventSystem::PointerMove({700, 120});
    EventSystem::PointerUp({700, 120});
    EXPECT_EQ(told, (std::vector<float>{0.75f, 1.0f}));
    EXPECT_EQ(fill->WorldRect(), (Rect{100, 100, 400, 40}));

    slider->SetInteractable(false);
    // On an interactable slider this click would set 0.25.
    PointerDriver::ClickAt({200, 120});
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);

    // Whole numbers over a range.
    slider->SetRange(0.0f, 10.0f);
    slider->SetWholeNumbers(true);
    // 3.4 is rounded to 3, which on a range from 0 to 10 is 0.3 normalised.
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.3f);
}

// Gives each test an empty field with its label and hint, plus a separate image to press on, and
// records what the field's two events report.
class InputFieldTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Canvas* canvas = MakeCanvas("Canvas", 0);
        Image* box = MakeImage("Name", canvas, {100, 100}, {400, 60});
        field = box->GetGameObject()->AddComponent<InputField>();
        label = MakeBox("Label", box->GetRectTransform(), {0, 0}, {400, 60})->AddComponent<Text>();
        hint = MakeBox("Hint", box->GetRectTransform(), {0, 0}, {400, 60})->AddComponent<Text>();
        field->m_TextComponent = label;
        field->m_Placeholder = hint;
        // Label and hint were assigned straight to members, so the field is told to bring them in
        // line with its empty text.
        field->UpdateLabel();
        MakeImage("Elsewhere", canvas, {600, 600}, {100, 100});
        field->OnValueChanged().AddListener([this](const std::string& text) { changes.push_back(text); });
        field->OnEndEdit().AddListener([this](const std::string& text) { ends.push_back(text); });
    }

    InputField* field = nullptr;
    Text* label = nullptr;
    Text* hint = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(InputFieldTest, TypedTextGoesToTheFocusedFieldAndEndsWithItsText) {
    EXPECT_TRUE(hint->Enabled());
    EventSystem::TextInput("ignored"); // nothing has the focus yet
    ASSERT_TRUE(PointerDriver::Type("Canvas/Name", "玩家7"));
    EXPECT_EQ(field->GetText(), "玩家7");
    EXPECT_EQ(label->GetText(), "玩家7");
    EXPECT_FALSE(hint->Enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"玩家7"}));
    // Type focuses the field, enters the text as one change and ends the edit, which is why each
    // list holds one entry.
    EXPECT_EQ(ends, (std::vector<std::string>{"玩家7"}));
    EXPECT_FALSE(field->IsFocused());

    // Editing at the caret, counted in characters, then a press elsewhere ends the edit.
    PointerDriver::ClickAt({300, 130});
    ASSERT_TRUE(field->IsFocused());
    // Three characters, though the text takes 7 bytes in UTF-8. From 3, Left goes to 2, Backspace
    // removes the second character, and the new one takes its place before the 7.
    EXPECT_EQ(field->CaretPosition(), 3);
    EventSystem::KeyDown(EventSystem::Key::Left);
    EventSystem::KeyDown(EventSystem::Key::Backspace);
    EventSystem::TextInput("者");
    EventSystem::KeyDown(EventSystem::Key::End);
    EventSystem::TextInput("!");
    EXPECT_EQ(field->GetText(), "玩者7!");
    PointerDriver::ClickAt({650, 650});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends.back(), "玩者7!");
    EXPECT_EQ(ends.size(), 2u);

    EventSystem::TextInput("lost");
    EXPECT_EQ(field->GetText(), "玩者7!");
}

TEST_F(InputFieldTest, RetypingErasesWhatTheFieldHeldCharacterByCharacter) {
    field->SetText("玩家7");
    ASSERT_TRUE(PointerDriver::Retype(*field->GetGameObject(), "12"));
    EXPECT_EQ(field->GetText(), "12");
    EXPECT_EQ(ends.back(), "12");
    // The image has no InputField, so Retype returns false and the real field stays as it was.
    EXPECT_FALSE(PointerDriver::Retype(*GameObject::Find("Canvas/Elsewhere"), "x"));
    EXPECT_EQ(field->GetText(), "12");
}

TEST_F(InputFieldTest, ContentTypeAndLimitFilterTypedAndSetText) {
    field->SetContentType(InputField::ContentType::IntegerNumber);
    field->SetCharacterLimit(4);
    field->ActivateInputField();
    // The letter, the second minus and the point are dropped. The limit of 4 counts the kept
    // characters, the minus included, so the input stops at -123.
    EventSystem::TextInput("-1a2-3.45");
    EXPECT_EQ(field->GetText(), "-123");
    field->SetTextWithoutNotify("");
    EXPECT_TRUE(hint->Enabled());
    // Typing has already filled the list; once cleared, it shows that SetText reports the text
    // after the cut to four characters, not the one passed in.
    changes.clear();
    field->SetText("98765");
    EXPECT_EQ(field->GetText(), "9876");
    EXPECT_EQ(changes, (std::vector<std::string>{"9876"}));

    // A field that is not interactable neither takes the focus nor text.
    field->DeactivateInputField();
    field->SetInteractable(false);
    PointerDriver::ClickAt({300, 130});
    EXPECT_FALSE(field->IsFocused());
}

} // namespace
} // namespace rb::engine::test
