#include "UITestScene.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace rb::engine::test {
namespace {

using Json = nlohmann::json;
using Result = ComponentRegistry::SetResult;
using UIComponentsTest = UITest;

TEST_F(UIComponentsTest, EveryWidgetTypeIsAuthoredByName) {
    for (const char* name :
         {"Canvas", "CanvasGroup", "GraphicRaycaster", "Text", "Image", "Button", "Slider", "InputField",
          "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup", "LineChart"}) {
        EXPECT_TRUE(ComponentRegistry::Has(name)) << name;
    }
}

TEST_F(UIComponentsTest, AuthoredFieldsReachTheWidgets) {
    Canvas* canvas = MakeCanvas("Form", 0);
    GameObject* form = canvas->GetGameObject();
    GameObject* fill = MakeBox("Fill", canvas, {0, 0}, {10, 10});
    GameObject* label = MakeBox("Label", canvas, {0, 0}, {10, 10});
    label->AddComponent<Text>();
    const ObjectResolver resolve = [&](const std::string& path) -> GameObject* {
        Transform* found = form->GetTransform()->Find(path.substr(path.find('/') + 1));
        return found != nullptr ? found->GetGameObject() : nullptr;
    };
    auto set = [&](Component* component, const char* type, const char* field, const Json& value) {
        return ComponentRegistry::SetField(*component, type, field, value, resolve);
    };

    EXPECT_EQ(set(canvas, "Canvas", "SortingOrder", 40), Result::Ok);
    EXPECT_EQ(set(canvas, "Canvas", "OverrideSorting", true), Result::Ok);
    EXPECT_EQ(canvas->SortingOrder(), 40);
    EXPECT_TRUE(canvas->OverrideSorting());

    Component* image = ComponentRegistry::Add(*MakeBox("Ring", canvas, {0, 0}, {10, 10}), "Image");
    EXPECT_EQ(set(image, "Image", "Type", "Filled"), Result::Ok);
    EXPECT_EQ(set(image, "Image", "FillMethod", "Radial90"), Result::Ok);
    EXPECT_EQ(set(image, "Image", "FillAmount", 0.3), Result::Ok);
    EXPECT_EQ(set(image, "Image", "Color", Json::array({1, 0, 0})), Result::Ok);
    EXPECT_EQ(set(image, "Image", "FillMethod", "Spiral"), Result::BadValue);
    EXPECT_EQ(set(image, "Image", "Wobble", 1), Result::UnknownField);
    auto* ring = static_cast<Image*>(image);
    EXPECT_EQ(ring->GetFillMethod(), Image::FillMethod::Radial90);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.3f);
    EXPECT_EQ(ring->GetColor(), Color(1, 0, 0, 1));

    auto* text = label->GetComponent<Text>();
    EXPECT_EQ(set(text, "Text", "Text", "确定"), Result::Ok);
    EXPECT_EQ(set(text, "Text", "Alignment", "MiddleCenter"), Result::Ok);
    EXPECT_EQ(set(text, "Text", "FontSize", 32), Result::Ok);
    EXPECT_EQ(text->GetText(), "确定");
    EXPECT_EQ(text->Alignment(), TextAlignment::MiddleCenter);
    EXPECT_EQ(text->FontSize(), 32);

    Component* slider = ComponentRegistry::Add(*MakeBox("Count", canvas, {0, 0}, {100, 10}), "Slider");
    EXPECT_EQ(set(slider, "Slider", "FillRect", Json{{"ref", "Form/Fill"}}), Result::Ok);
    EXPECT_EQ(set(slider, "Slider", "Value", 0.5), Result::Ok);
    EXPECT_EQ(static_cast<Slider*>(slider)->m_FillRect.Get(), fill->GetRectTransform());
    EXPECT_FLOAT_EQ(fill->GetRectTransform()->AnchorMax().x, 0.5f);

    Component* input = ComponentRegistry::Add(*MakeBox("Amount", canvas, {0, 0}, {100, 10}), "InputField");
    EXPECT_EQ(set(input, "InputField", "ContentType", "IntegerNumber"), Result::Ok);
    EXPECT_EQ(set(input, "InputField", "TextComponent", Json{{"ref", "Form/Label"}}), Result::Ok);
    EXPECT_EQ(set(input, "InputField", "Text", "12x"), Result::Ok);
    EXPECT_EQ(static_cast<InputField*>(input)->GetText(), "12");
    EXPECT_EQ(text->GetText(), "12");

    Component* grid = ComponentRegistry::Add(*MakeBox("Grid", canvas, {0, 0}, {100, 10}), "GridLayoutGroup");
    EXPECT_EQ(set(grid, "GridLayoutGroup", "CellSize", Json::array({80, 40})), Result::Ok);
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Padding", Json::array({4, 0, 2, 0})), Result::Ok);
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Constraint", "FixedColumnCount"), Result::Ok);
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Padding", Json::array({4, 0})), Result::BadValue);
    auto* gridLayout = static_cast<GridLayoutGroup*>(grid);
    EXPECT_EQ(gridLayout->CellSize(), glm::vec2(80, 40));
    EXPECT_EQ(gridLayout->GetPadding().Left, 4.0f);
    EXPECT_EQ(gridLayout->m_Constraint, GridLayoutGroup::Constraint::FixedColumnCount);

    Component* chart = ComponentRegistry::Add(*MakeBox("Chart", canvas, {0, 0}, {100, 10}), "LineChart");
    EXPECT_EQ(set(chart, "LineChart", "Categories", Json::array({"0", "1"})), Result::Ok);
    EXPECT_EQ(set(chart, "LineChart", "YMinMaxType", "Custom"), Result::Ok);
    EXPECT_EQ(static_cast<LineChart*>(chart)->Categories().size(), 2u);
    EXPECT_EQ(static_cast<LineChart*>(chart)->YMinMaxType(), LineChart::MinMaxType::Custom);
}

} // namespace
} // namespace rb::engine::test
