#include "engine/ui/UIComponents.h"

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <array>
#include <string_view>

namespace rb::engine {

namespace {

using Json = nlohmann::json;

// An enum authored by its name or its number.
template <class E, std::size_t N>
bool ReadEnum(const Json& value, const std::array<std::string_view, N>& names, E& out) {
    if (value.is_number_integer()) {
        const int index = value.get<int>();
        if (index < 0 || index >= static_cast<int>(N)) {
            return false;
        }
        out = static_cast<E>(index);
        return true;
    }
    if (!value.is_string()) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == value.get<std::string>()) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

template <class T>
bool Read(const Json& value, T& out) {
    return ComponentRegistry::ReadValue(out, value, ObjectResolver{});
}

// Reads a plain value and hands it to a setter.
template <class C, class V>
std::function<bool(C&, const Json&)> Via(void (C::*setter)(V)) {
    return [setter](C& component, const Json& value) {
        std::remove_cvref_t<V> read{};
        if (!Read(value, read)) {
            return false;
        }
        (component.*setter)(read);
        return true;
    };
}

template <class C>
void BehaviourFields(ComponentRegistry::Builder<C>& builder) {
    builder.Setter("Enabled", [](C& c, const Json& v) {
        bool enabled = true;
        if (!Read(v, enabled)) {
            return false;
        }
        c.SetEnabled(enabled);
        return true;
    });
}

template <class C>
void GraphicFields(ComponentRegistry::Builder<C>& builder) {
    BehaviourFields(builder);
    builder.Setter("Color", [](C& c, const Json& v) {
        Color color;
        if (!Read(v, color)) {
            return false;
        }
        c.SetColor(color);
        return true;
    });
    builder.Setter("RaycastTarget", [](C& c, const Json& v) {
        bool target = true;
        if (!Read(v, target)) {
            return false;
        }
        c.SetRaycastTarget(target);
        return true;
    });
}

template <class C>
void SelectableFields(ComponentRegistry::Builder<C>& builder) {
    BehaviourFields(builder);
    builder.Setter("Interactable", [](C& c, const Json& v) {
        bool interactable = true;
        if (!Read(v, interactable)) {
            return false;
        }
        c.SetInteractable(interactable);
        return true;
    });
    builder.template Field<Ref<Graphic>>("TargetGraphic", &C::m_TargetGraphic);
}

constexpr std::array<std::string_view, 9> kAlignments = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight",
};

template <class C>
void LayoutFields(ComponentRegistry::Builder<C>& builder) {
    BehaviourFields(builder);
    // [left, right, top, bottom]
    builder.Setter("Padding", [](C& c, const Json& v) {
        glm::vec4 padding;
        if (!v.is_array() || v.size() != 4 || !Read(v, padding)) {
            return false;
        }
        c.m_Padding = {padding.x, padding.y, padding.z, padding.w};
        return true;
    });
    builder.Setter("ChildAlignment", [](C& c, const Json& v) { return ReadEnum(v, kAlignments, c.m_ChildAlignment); });
}

void RegisterCanvas() {
    auto canvas = ComponentRegistry::Register<Canvas>("Canvas");
    BehaviourFields(canvas);
    canvas.Setter("RenderMode", [](Canvas& c, const Json& v) {
        Canvas::RenderMode mode = Canvas::RenderMode::ScreenSpace;
        if (!ReadEnum(v, std::array<std::string_view, 2>{"ScreenSpace", "WorldSpace"}, mode)) {
            return false;
        }
        c.SetRenderMode(mode);
        return true;
    });
    canvas.Setter("OverrideSorting", Via(&Canvas::SetOverrideSorting));
    canvas.Setter("SortingOrder", Via(&Canvas::SetSortingOrder));
    canvas.Setter("ReferenceResolution", Via(&Canvas::SetReferenceResolution));
    canvas.Setter("MatchWidthOrHeight", Via(&Canvas::SetMatchWidthOrHeight));

    auto group = ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    BehaviourFields(group);
    group.Setter("Alpha", Via(&CanvasGroup::SetAlpha));
    group.Setter("Interactable", Via(&CanvasGroup::SetInteractable));
    group.Setter("BlocksRaycasts", Via(&CanvasGroup::SetBlocksRaycasts));
    group.Setter("IgnoreParentGroups", Via(&CanvasGroup::SetIgnoreParentGroups));

    auto raycaster = ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    BehaviourFields(raycaster);
    raycaster.Field("IgnoreTransparent", &GraphicRaycaster::bIgnoreTransparent);
}

void RegisterGraphics() {
    auto text = ComponentRegistry::Register<Text>("Text");
    GraphicFields(text);
    text.Setter("Text", Via(&Text::SetText));
    text.Setter("FontSize", Via(&Text::SetFontSize));
    text.Setter("LineSpacing", Via(&Text::SetLineSpacing));
    text.Setter("Alignment", [](Text& c, const Json& v) {
        TextAlignment alignment = TextAlignment::UpperLeft;
        if (!ReadEnum(v, kAlignments, alignment)) {
            return false;
        }
        c.SetAlignment(alignment);
        return true;
    });
    // A missing font is logged by the loader and leaves the front-end's default.
    text.Setter("Font", Via(&Text::SetFont));
    text.Setter("Outline", [](Text& c, const Json& v) {
        Color color;
        if (!Read(v, color)) {
            return false;
        }
        c.SetOutline(color);
        return true;
    });

    auto image = ComponentRegistry::Register<Image>("Image");
    GraphicFields(image);
    image.Setter("Sprite", Via(&Image::SetSprite));
    image.Setter("OverrideSprite", Via(&Image::SetOverrideSprite));
    image.Setter("Type", [](Image& c, const Json& v) {
        Image::ImageType type = Image::ImageType::Simple;
        if (!ReadEnum(v, std::array<std::string_view, 2>{"Simple", "Filled"}, type)) {
            return false;
        }
        c.SetType(type);
        return true;
    });
    image.Setter("FillMethod", [](Image& c, const Json& v) {
        Image::FillMethod method = Image::FillMethod::Radial360;
        if (!ReadEnum(v,
                      std::array<std::string_view, 5>{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"},
                      method)) {
            return false;
        }
        c.SetFillMethod(method);
        return true;
    });
    image.Setter("FillOrigin", Via(&Image::SetFillOrigin));
    image.Setter("FillAmount", Via(&Image::SetFillAmount));
    image.Setter("FillClockwise", Via(&Image::SetFillClockwise));
    image.Setter("PreserveRatio", Via(&Image::SetPreserveRatio));

    auto chart = ComponentRegistry::Register<LineChart>("LineChart");
    GraphicFields(chart);
    chart.Setter("Title", Via(&LineChart::SetTitle));
    chart.Setter("Categories", [](LineChart& c, const Json& v) {
        std::vector<std::string> categories;
        if (!Read(v, categories)) {
            return false;
        }
        c.ClearXAxisData();
        for (auto& category : categories) {
            c.AddXAxisData(std::move(category));
        }
        return true;
    });
    chart.Setter("YMinMaxType", [](LineChart& c, const Json& v) {
        LineChart::MinMaxType type = LineChart::MinMaxType::Default;
        if (!ReadEnum(v, std::array<std::string_view, 2>{"Default", "Custom"}, type)) {
            return false;
        }
        c.SetYMinMaxType(type);
        return true;
    });
    chart.Setter("YMin", [](LineChart& c, const Json& v) {
        float value = 0.0f;
        if (!Read(v, value)) {
            return false;
        }
        c.SetYRange(value, c.YMax());
        return true;
    });
    chart.Setter("YMax", [](LineChart& c, const Json& v) {
        float value = 0.0f;
        if (!Read(v, value)) {
            return false;
        }
        c.SetYRange(c.YMin(), value);
        return true;
    });
}

void RegisterControls() {
    auto button = ComponentRegistry::Register<Button>("Button");
    SelectableFields(button);

    auto slider = ComponentRegistry::Register<Slider>("Slider");
    SelectableFields(slider);
    slider.Setter("MinValue", [](Slider& c, const Json& v) {
        float value = 0.0f;
        if (!Read(v, value)) {
            return false;
        }
        c.SetRange(value, std::max(value, c.MaxValue()));
        return true;
    });
    slider.Setter("MaxValue", [](Slider& c, const Json& v) {
        float value = 1.0f;
        if (!Read(v, value)) {
            return false;
        }
        c.SetRange(c.MinValue(), value);
        return true;
    });
    slider.Setter("WholeNumbers", Via(&Slider::SetWholeNumbers));
    slider.Setter("Value", Via(&Slider::SetValueWithoutNotify));
    slider.Setter("Direction", [](Slider& c, const Json& v) {
        Slider::Direction direction = Slider::Direction::LeftToRight;
        if (!ReadEnum(v, std::array<std::string_view, 4>{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"},
                      direction)) {
            return false;
        }
        c.SetDirection(direction);
        return true;
    });
    slider.Field<Ref<RectTransform>>("FillRect", &Slider::m_FillRect);
    slider.Field<Ref<RectTransform>>("HandleRect", &Slider::m_HandleRect);

    auto input = ComponentRegistry::Register<InputField>("InputField");
    SelectableFields(input);
    input.Setter("Text", [](InputField& c, const Json& v) {
        std::string text;
        if (!Read(v, text)) {
            return false;
        }
        c.SetTextWithoutNotify(text);
        return true;
    });
    input.Setter("CharacterLimit", Via(&InputField::SetCharacterLimit));
    input.Setter("ContentType", [](InputField& c, const Json& v) {
        InputField::ContentType type = InputField::ContentType::Standard;
        if (!ReadEnum(v, std::array<std::string_view, 3>{"Standard", "IntegerNumber", "DecimalNumber"}, type)) {
            return false;
        }
        c.SetContentType(type);
        return true;
    });
    input.Field<Ref<Text>>("TextComponent", &InputField::m_TextComponent);
    input.Field<Ref<Graphic>>("Placeholder", &InputField::m_Placeholder);
}

template <class C>
void RegisterLinear(const std::string& name) {
    auto linear = ComponentRegistry::Register<C>(name);
    LayoutFields(linear);
    linear.template Field<float>("Spacing", &C::m_Spacing);
    linear.template Field<bool>("ChildControlWidth", &C::bChildControlWidth);
    linear.template Field<bool>("ChildControlHeight", &C::bChildControlHeight);
    linear.template Field<bool>("ChildForceExpandWidth", &C::bChildForceExpandWidth);
    linear.template Field<bool>("ChildForceExpandHeight", &C::bChildForceExpandHeight);
}

void RegisterLayouts() {
    RegisterLinear<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    RegisterLinear<VerticalLayoutGroup>("VerticalLayoutGroup");

    auto grid = ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    LayoutFields(grid);
    grid.Field("CellSize", &GridLayoutGroup::m_CellSize);
    grid.Field("Spacing", &GridLayoutGroup::m_Spacing);
    grid.Field("ConstraintCount", &GridLayoutGroup::m_ConstraintCount);
    grid.Setter("StartCorner", [](GridLayoutGroup& c, const Json& v) {
        return ReadEnum(v, std::array<std::string_view, 4>{"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"},
                        c.m_StartCorner);
    });
    grid.Setter("StartAxis", [](GridLayoutGroup& c, const Json& v) {
        return ReadEnum(v, std::array<std::string_view, 2>{"Horizontal", "Vertical"}, c.m_StartAxis);
    });
    grid.Setter("Constraint", [](GridLayoutGroup& c, const Json& v) {
        return ReadEnum(v, std::array<std::string_view, 3>{"Flexible", "FixedColumnCount", "FixedRowCount"},
                        c.m_Constraint);
    });

    auto fitter = ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    BehaviourFields(fitter);
    constexpr std::array<std::string_view, 2> kFits = {"Unconstrained", "PreferredSize"};
    fitter.Setter("HorizontalFit",
                  [kFits](ContentSizeFitter& c, const Json& v) { return ReadEnum(v, kFits, c.m_HorizontalFit); });
    fitter.Setter("VerticalFit",
                  [kFits](ContentSizeFitter& c, const Json& v) { return ReadEnum(v, kFits, c.m_VerticalFit); });

    auto mask = ComponentRegistry::Register<RectMask2D>("RectMask2D");
    BehaviourFields(mask);

    auto scroll = ComponentRegistry::Register<ScrollRect>("ScrollRect");
    BehaviourFields(scroll);
    scroll.Field("Content", &ScrollRect::m_Content);
    scroll.Field("Viewport", &ScrollRect::m_Viewport);
    scroll.Field("Horizontal", &ScrollRect::bHorizontal);
    scroll.Field("Vertical", &ScrollRect::bVertical);
    scroll.Field("ScrollSensitivity", &ScrollRect::ScrollSensitivity);
    scroll.Setter("MovementType", [](ScrollRect& c, const Json& v) {
        return ReadEnum(v, std::array<std::string_view, 2>{"Unrestricted", "Clamped"}, c.m_MovementType);
    });
}

} // namespace

void RegisterUIComponents() {
    RegisterCanvas();
    RegisterGraphics();
    RegisterControls();
    RegisterLayouts();
}

} // namespace rb::engine
