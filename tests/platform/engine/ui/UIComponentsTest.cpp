/*
 * Checks that UI widgets can be set up from data alone: by type name, field name and JSON value
 * through ComponentRegistry, or from a whole form text through StageLoader. The tests build small
 * trees with the MakeCanvas and MakeBox helpers, write fields with a local `set` lambda, then read
 * the result back from the typed widget. The last test follows the longer path: text becomes a
 * template, the template is instantiated, a frame runs, and PointerDriver presses and drags the
 * live copy by path.
 */
#include "UITestScene.h"

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace rb::engine::test {
namespace {

using Json = nlohmann::json;
using Result = ComponentRegistry::SetResult;
using UIComponentsTest = UITest;

// A failed EXPECT_TRUE does not end the loop, and the streamed name tells which type is missing,
// so one run reports the full list of unregistered types.
TEST_F(UIComponentsTest, EveryWidgetTypeIsAuthoredByName) {
    for (const char* name : {"Canvas", "CanvasGroup", "GraphicRaycaster", "Text", "Image", "Button", "Slider",
                             "InputField", "HorizontalLayoutGroup", "VerticalLayoutGroup", "GridLayoutGroup",
                             "ContentSizeFitter", "LineChart", "RectMask2D", "ScrollRect"}) {
        EXPECT_TRUE(ComponentRegistry::Has(name)) << name;
    }
}

// Field order matters in places here: references such as FillRect and TextComponent are set before
// the value that has to flow through them, so the effect can be read on the other object.
TEST_F(UIComponentsTest, AuthoredFieldsReachTheWidgets) {
    Canvas* canvas = MakeCanvas("Form", 0);
    GameObject* form = canvas->GetGameObject();
    GameObject* fill = MakeBox("Fill", canvas, {0, 0}, {10, 10});
    GameObject* label = MakeBox("Label", canvas, {0, 0}, {10, 10});
    label->AddComponent<Text>();
    // Turns a "ref" path into an object by dropping the first segment and searching below the
    // form: "Form/Fill" is looked up as "Fill". With no slash, `find` gives npos, npos + 1 wraps
    // to 0, and the whole path is searched. A path that matches nothing yields null.
    const ObjectResolver resolve = [&](const std::string& path) -> GameObject* {
        Transform* found = form->GetTransform()->Find(path.substr(path.find('/') + 1));
        return found != nullptr ? found->GetGameObject() : nullptr;
    };
    auto set = [&](Component* component, const char* type, const char* field, const Json& value) {
        return ComponentRegistry::SetField(*component, type, field, value, resolve);
    };

    // MakeCanvas gave this canvas order 0, so reading back 40 can only come from the authored
    // field.
    EXPECT_EQ(set(canvas, "Canvas", "SortingOrder", 40), Result::Ok);
    EXPECT_EQ(set(canvas, "Canvas", "OverrideSorting", true), Result::Ok);
    EXPECT_EQ(canvas->SortingOrder(), 40);
    EXPECT_TRUE(canvas->OverrideSorting());

    // The box is created without an Image; the registry adds one by name and returns it as a plain
    // Component, which is why the typed checks below need a cast.
    Component* image = ComponentRegistry::Add(*MakeBox("Ring", canvas, {0, 0}, {10, 10}), "Image");
    EXPECT_EQ(set(image, "Image", "Type", "Filled"), Result::Ok);
    EXPECT_EQ(set(image, "Image", "FillMethod", "Radial90"), Result::Ok);
    EXPECT_EQ(set(image, "Image", "FillAmount", 0.3), Result::Ok);
    // Three numbers are enough for a colour: alpha becomes 1, as the comparison with Color(1, 0,
    // 0, 1) shows.
    EXPECT_EQ(set(image, "Image", "Color", Json::array({1, 0, 0})), Result::Ok);
    // A known field with an unusable value gives BadValue, while a field the type does not have
    // gives UnknownField. The rejected "Spiral" must also leave the earlier Radial90 in place,
    // which is checked just below.
    EXPECT_EQ(set(image, "Image", "FillMethod", "Spiral"), Result::BadValue);
    EXPECT_EQ(set(image, "Image", "Wobble", 1), Result::UnknownField);
    // The cast is unchecked; it holds because the component was added under the name "Image".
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
    // MakeBox leaves Fill with both anchors at 0, so an AnchorMax().x of 0.5 after Value is set
    // shows that the slider resolved the reference and moved the fill itself.
    EXPECT_EQ(set(slider, "Slider", "FillRect", Json{{"ref", "Form/Fill"}}), Result::Ok);
    EXPECT_EQ(set(slider, "Slider", "Value", 0.5), Result::Ok);
    EXPECT_EQ(static_cast<Slider*>(slider)->m_FillRect.Get(), fill->GetRectTransform());
    EXPECT_FLOAT_EQ(fill->GetRectTransform()->AnchorMax().x, 0.5f);

    Component* input = ComponentRegistry::Add(*MakeBox("Amount", canvas, {0, 0}, {100, 10}), "InputField");
    // The content type is in place before the text arrives, so "12x" is cut to "12". The same "12"
    // must then replace the earlier text of Label, because TextComponent points at that object.
    EXPECT_EQ(set(input, "InputField", "ContentType", "IntegerNumber"), Result::Ok);
    EXPECT_EQ(set(input, "InputField", "TextComponent", Json{{"ref", "Form/Label"}}), Result::Ok);
    EXPECT_EQ(set(input, "InputField", "Text", "12x"), Result::Ok);
    EXPECT_EQ(static_cast<InputField*>(input)->GetText(), "12");
    EXPECT_EQ(text->GetText(), "12");

    Component* grid = ComponentRegistry::Add(*MakeBox("Grid", canvas, {0, 0}, {100, 10}), "GridLayoutGroup");
    EXPECT_EQ(set(grid, "GridLayoutGroup", "CellSize", Json::array({80, 40})), Result::Ok);
    // Padding takes four numbers, the left side first, so Left reads 4. The two-number array
    // further down is refused with BadValue.
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Padding", Json::array({4, 0, 2, 0})), Result::Ok);
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Constraint", "FixedColumnCount"), Result::Ok);
    EXPECT_EQ(set(grid, "GridLayoutGroup", "Padding", Json::array({4, 0})), Result::BadValue);
    auto* gridLayout = static_cast<GridLayoutGroup*>(grid);
    EXPECT_EQ(gridLayout->CellSize(), glm::vec2(80, 40));
    EXPECT_EQ(gridLayout->GetPadding().Left, 4.0f);
    EXPECT_EQ(gridLayout->m_Constraint, GridLayoutGroup::Constraint::FixedColumnCount);

    Component* chart = ComponentRegistry::Add(*MakeBox("Chart", canvas, {0, 0}, {100, 10}), "LineChart");
    // Category names are strings even where they look like numbers; the two entries give a size of
    // 2.
    EXPECT_EQ(set(chart, "LineChart", "Categories", Json::array({"0", "1"})), Result::Ok);
    EXPECT_EQ(set(chart, "LineChart", "YMinMaxType", "Custom"), Result::Ok);
    EXPECT_EQ(static_cast<LineChart*>(chart)->Categories().size(), 2u);
    EXPECT_EQ(static_cast<LineChart*>(chart)->YMinMaxType(), LineChart::MinMaxType::Custom);
}

// A client-style component whose authored fields are assets.
class Faces : public Behaviour {
public:
    // Authored as a JSON array with one entry per name. Repeated names and textures that cannot be
    // found keep their place, so positions match the authored list.
    std::vector<std::shared_ptr<const Texture>> Textures;
    // Authored as the name of an image file; the sprite then covers the whole picture, and JSON
    // null empties the field.
    std::shared_ptr<const Sprite> Icon;
    std::shared_ptr<Font> MainFont;
};

// Real files are written to a temporary directory first, because asset fields are given as paths
// and loaded when the field is set. The registration of Faces and the directory are both removed
// at the end.
TEST_F(UIComponentsTest, AssetFieldsAreAuthoredByName) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rb_ui_assets";
    std::filesystem::create_directories(dir);
    const std::string face = (dir / "face.png").string();
    const std::string font = (dir / "main.ttf").string();
    // The 24 bytes written hold the signature and a size of 64 x 32, which is where the widths,
    // heights and rectangles expected below come from.
    WritePngHeader(face);
    // The content is no real font. That is enough here because the test reads back just the path
    // of the loaded Font.
    std::ofstream(font) << "glyphs";
    ComponentRegistry::Register<Faces>("Faces")
        .Field("Textures", &Faces::Textures)
        .Field("Icon", &Faces::Icon)
        .Field("MainFont", &Faces::MainFont);
    auto* faces = MakeBox("Dice", MakeCanvas("Canvas", 0), {0, 0}, {10, 10})->AddComponent<Faces>();
    // An empty resolver is passed since none of the values in this test is an object reference.
    auto set = [&](Component* component, const char* type, const char* field, const Json& value) {
        return ComponentRegistry::SetField(*component, type, field, value, ObjectResolver{});
    };

    // The same file is named twice on purpose: duplicates must stay two entries. The ASSERT lines
    // that follow stop the test before an index or pointer that would not be valid is used.
    EXPECT_EQ(set(faces, "Faces", "Textures", Json::array({face, face})), Result::Ok);
    ASSERT_EQ(faces->Textures.size(), 2u);
    ASSERT_NE(faces->Textures[1], nullptr);
    EXPECT_EQ(faces->Textures[1]->Width(), 64);
    EXPECT_EQ(set(faces, "Faces", "Icon", face), Result::Ok);
    ASSERT_NE(faces->Icon, nullptr);
    EXPECT_EQ(faces->Icon->GetRect(), (Rect{0, 0, 64, 32}));
    EXPECT_EQ(set(faces, "Faces", "MainFont", font), Result::Ok);
    ASSERT_NE(faces->MainFont, nullptr);
    EXPECT_EQ(faces->MainFont->Path(), font);

    // Null clears; a missing asset is logged and left empty; a number is no asset name.
    LogCapture log;
    EXPECT_EQ(set(faces, "Faces", "Icon", nullptr), Result::Ok);
    EXPECT_EQ(faces->Icon, nullptr);
    // A missing texture still counts as Ok, since the value has the right form. The new array
    // replaces the old one, so two textures become a single null entry.
    EXPECT_EQ(set(faces, "Faces", "Textures", Json::array({"Assets/NoSuch.png"})), Result::Ok);
    EXPECT_EQ(faces->Textures, (std::vector<std::shared_ptr<const Texture>>{nullptr}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "texture not found: Assets/NoSuch.png"));
    EXPECT_EQ(set(faces, "Faces", "MainFont", 3), Result::BadValue);

    // The toolkit's own asset fields read the same way.
    Component* image = ComponentRegistry::Add(*MakeBox("Face", faces, {0, 0}, {10, 10}), "Image");
    EXPECT_EQ(set(image, "Image", "OverrideSprite", face), Result::Ok);
    // ActiveSprite gives the override sprite once one is set, so the height of 32 comes from the
    // PNG header written above.
    EXPECT_EQ(static_cast<Image*>(image)->ActiveSprite()->GetTexture()->Height(), 32);
    Component* text = ComponentRegistry::Add(*MakeBox("Label", faces, {0, 0}, {10, 10}), "Text");
    EXPECT_EQ(set(text, "Text", "Font", font), Result::Ok);
    EXPECT_EQ(static_cast<Text*>(text)->GetFont()->Path(), font);

    ComponentRegistry::Unregister("Faces");
    std::filesystem::remove_all(dir);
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

// Positions are computed by hand from the 1080 x 1920 screen that the fixture sets, so a change to
// the form's sizes, spacing or alignment needs new numbers here.
TEST_F(UIComponentsTest, AnAuthoredFormLoadsLiveAndIsPressedByPath) {
    GameObject* form = StageLoader::TemplateFromText(kForm, "UIDeal.mold");
    ASSERT_NE(form, nullptr);
    GameObject* live = Object::Instantiate(form);
    // The paths used below start at the root's name, so the copy has to be called "UIDeal" for
    // them to find it.
    live->SetName("UIDeal");
    // A frame has to pass before the rectangles are read, so that the layout group can place its
    // children.
    Engine::RunFrames(1);

    EXPECT_EQ(live->GetComponent<Canvas>()->SortingOrder(), 7);
    const Rect buy = GameObject::Find("UIDeal/Buttons/Buy")->GetRectTransform()->WorldRect();
    const Rect sell = GameObject::Find("UIDeal/Buttons/Sell")->GetRectTransform()->WorldRect();
    // Buttons spans the 1080 wide screen and is 100 high. With a spacing of 20, each child gets
    // (1080 - 20) / 2 = 530 in width; centring a height of 80 leaves (100 - 80) / 2 = 10 below.
    // Sell therefore starts at 530 + 20 = 550.
    EXPECT_EQ(buy, (Rect{0, 10, 530, 80}));
    EXPECT_EQ(sell, (Rect{550, 10, 530, 80}));
    EXPECT_EQ(GameObject::Find("UIDeal/Buttons/Buy/Label")->GetComponent<Text>()->GetText(), "买入");

    int bought = 0;
    int sold = 0;
    GameObject::Find("UIDeal/Buttons/Buy")->GetComponent<Button>()->OnClick().AddListener([&] { ++bought; });
    GameObject::Find("UIDeal/Buttons/Sell")->GetComponent<Button>()->OnClick().AddListener([&] { ++sold; });
    EXPECT_TRUE(PointerDriver::Click("UIDeal/Buttons/Buy"));
    // Click reports true for the button with Interactable false as well, so its result does not
    // tell whether the button reacted; the `sold` counter does.
    EXPECT_TRUE(PointerDriver::Click("UIDeal/Buttons/Sell"));
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(sold, 0);

    // The clone's slider drives the clone's fill, not the template's.
    auto* slider = GameObject::Find("UIDeal/Count")->GetComponent<Slider>();
    RectTransform* fill = GameObject::Find("UIDeal/Count/Fill")->GetRectTransform();
    EXPECT_EQ(slider->m_FillRect.Get(), fill);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.25f);
    // The slider follows the pointer's position, not the distance added to its old value. From the
    // middle of the 400 wide slider, 200 + 100 = 300, and 300 / 400 = 0.75; adding 100 / 400 to
    // the old 0.25 would give 0.5.
    ASSERT_TRUE(PointerDriver::Drag("UIDeal/Count", {100, 0}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.75f);
}

} // namespace
} // namespace rb::engine::test
