#include "UITestScene.h"

#include "engine/ComponentRegistry.h"
#include "engine/StageLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/PointerDriver.h"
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

// A small form as the client's .mold files author one.
constexpr const char* kForm = R"({"objects":[{
  "name": "UIDeal",
  "rect": {},
  "components": [{"type": "Canvas", "fields": {"SortingOrder": 7}}, {"type": "GraphicRaycaster"}],
  "children": [
    {"name": "Buttons",
     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 100]},
     "components": [{"type": "HorizontalLayoutGroup",
                     "fields": {"Spacing": 20, "ChildControlWidth": true, "ChildForceExpandWidth": true,
                                "ChildAlignment": "MiddleCenter"}}],
     "children": [
       {"name": "Buy", "rect": {"sizeDelta": [0, 80]},
        "components": [{"type": "Image", "fields": {"Color": [0, 1, 0]}}, {"type": "Button"}],
        "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                      "components": [{"type": "Text", "fields": {"Text": "买入", "Alignment": "MiddleCenter"}}]}]},
       {"name": "Sell", "rect": {"sizeDelta": [0, 80]},
        "components": [{"type": "Image"}, {"type": "Button", "fields": {"Interactable": false}}]}
     ]},
    {"name": "Count", "rect": {"anchoredPosition": [0, 200], "sizeDelta": [400, 40]},
     "components": [{"type": "Image"},
                    {"type": "Slider", "fields": {"Value": 0.25, "FillRect": {"ref": "UIDeal/Count/Fill"}}}],
     "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                   "components": [{"type": "Image", "fields": {"RaycastTarget": false}}]}]}
  ]}]})";

TEST_F(UIComponentsTest, AnAuthoredFormLoadsLiveAndIsPressedByPath) {
    GameObject* form = StageLoader::TemplateFromText(kForm, "UIDeal.mold");
    ASSERT_NE(form, nullptr);
    GameObject* live = Object::Instantiate(form);
    live->SetName("UIDeal");
    Engine::RunFrames(1);

    EXPECT_EQ(live->GetComponent<Canvas>()->SortingOrder(), 7);
    const Rect buy = GameObject::Find("UIDeal/Buttons/Buy")->GetRectTransform()->WorldRect();
    const Rect sell = GameObject::Find("UIDeal/Buttons/Sell")->GetRectTransform()->WorldRect();
    EXPECT_EQ(buy, (Rect{0, 10, 530, 80}));
    EXPECT_EQ(sell, (Rect{550, 10, 530, 80}));
    EXPECT_EQ(GameObject::Find("UIDeal/Buttons/Buy/Label")->GetComponent<Text>()->GetText(), "买入");

    int bought = 0;
    int sold = 0;
    GameObject::Find("UIDeal/Buttons/Buy")->GetComponent<Button>()->OnClick().AddListener([&] { ++bought; });
    GameObject::Find("UIDeal/Buttons/Sell")->GetComponent<Button>()->OnClick().AddListener([&] { ++sold; });
    EXPECT_TRUE(PointerDriver::Click("UIDeal/Buttons/Buy"));
    EXPECT_TRUE(PointerDriver::Click("UIDeal/Buttons/Sell"));
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(sold, 0);

    // The clone's slider drives the clone's fill, not the template's.
    auto* slider = GameObject::Find("UIDeal/Count")->GetComponent<Slider>();
    RectTransform* fill = GameObject::Find("UIDeal/Count/Fill")->GetRectTransform();
    EXPECT_EQ(slider->m_FillRect.Get(), fill);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.25f);
    ASSERT_TRUE(PointerDriver::Drag("UIDeal/Count", {100, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.75f);
}

} // namespace
} // namespace rb::engine::test
