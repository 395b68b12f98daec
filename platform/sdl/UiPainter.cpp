#include "sdl/UiPainter.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/input/Gui.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UISystem.h"
#include "sdl/DrawList.h"
#include "sdl/Geometry.h"
#include "sdl/TextCache.h"
#include "sdl/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace rb::sdl {

using namespace rb::engine;

namespace {

// A pointer resting over a control lightens it a little; pressed and disabled tints are the engine's own.
constexpr float kHighlighted = 0.96f;

// Climbs the transform parents from the object itself, so an object counts as within itself; null
// is within nothing.
bool IsWithin(const GameObject* object, const GameObject& ancestor) {
    for (const Transform* at = object != nullptr ? object->GetTransform() : nullptr; at != nullptr; at = at->Parent()) {
        if (at->GetGameObject() == &ancestor) {
            return true;
        }
    }
    return false;
}

// The byte offset of code point `index` in a UTF-8 text.
std::size_t Utf8Offset(const std::string& text, int index) {
    // Steps over one lead byte, then over its continuation bytes (10xxxxxx). In a text of a
    // one-byte and a two-byte character, index 2 gives offset 3. An index past the end gives the
    // text's size, a negative one 0.
    std::size_t offset = 0;
    for (int count = 0; offset < text.size() && count < index; ++count) {
        ++offset;
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
            ++offset;
        }
    }
    return offset;
}

// Sorts the fraction into the three alignments for the lines inside a wrapped block: 0 is left,
// 0.5 centre, 1 right. DrawText places the block itself with the exact fraction.
TextCache::Align HorizontalAlign(float fraction) {
    return fraction < 0.25f ? TextCache::Align::Left
                            : (fraction > 0.75f ? TextCache::Align::Right : TextCache::Align::Center);
}

// The upright box around four corners, which may be turned or in perspective, so no corner can be
// assumed to be the smallest.
SDL_FRect Bounds(const SDL_FPoint corners[4]) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The tint hovering puts on a control's target graphic (a phone has no hover; a desktop window does).
Color HoverTint(const Graphic& graphic, const GameObject* hovered) {
    const Selectable* control = graphic.GetGameObject()->GetComponentInParent<Selectable>();
    // White leaves the colour unchanged when multiplied. The tint goes to the control's target
    // graphic alone, but the pointer may rest on a child, such as a label over a button. While the
    // pointer is down the hover tint is off.
    if (control == nullptr || control->TargetGraphic() != &graphic || !control->IsInteractable() ||
        EventSystem::IsPointerDown() || hovered == nullptr || !IsWithin(hovered, *control->GetGameObject())) {
        return {1.0f, 1.0f, 1.0f, 1.0f};
    }
    return {kHighlighted, kHighlighted, kHighlighted, 1.0f};
}

} // namespace

void UiPainter::Draw(int screenHeight, const Projector& worldProjector, double realTime) {
    m_ScreenHeight = screenHeight;
    // Points at the caller's projector without copying it, so it holds during this call and is
    // cleared at the end. An empty function becomes null, which Project takes as nothing to see.
    m_World = worldProjector ? &worldProjector : nullptr;
    m_RealTime = realTime;
    // Starts at no change at all; DrawCaret lowers it if a caret is met.
    m_NextChange = std::numeric_limits<double>::infinity();
    // Each walks the whole UI and lays it out: once a frame each.
    const GameObject* hovered = UISystem::Raycast(EventSystem::PointerPosition());
    const std::vector<Graphic*> order = UISystem::DrawOrder();
    // World-space canvases (name plates) sit in the scene; screen-space ones cover it.
    for (const Canvas::RenderMode mode : {Canvas::RenderMode::WorldSpace, Canvas::RenderMode::ScreenSpace}) {
        for (Graphic* graphic : order) {
            if (graphic->GetCanvas()->EffectiveRenderMode() == mode) {
                DrawGraphic(*graphic, hovered);
            }
        }
    }
    m_World = nullptr;
}

void UiPainter::DrawGraphic(Graphic& graphic, const GameObject* hovered) {
    const Color original = graphic.GetColor();
    // Tinting through the colour keeps every drawing path below unaware of hovering.
    graphic.SetColor(original * HoverTint(graphic, hovered));
    // The type picks the routine; a graphic that is none of these three is filled as a plain
    // rectangle.
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
        DrawImage(*image);
    } else if (const auto* text = dynamic_cast<const Text*>(&graphic)) {
        DrawText(*text);
    } else if (const auto* chart = dynamic_cast<const LineChart*>(&graphic)) {
        DrawChart(*chart);
    } else {
        SDL_FPoint corners[4];
        if (Corners(graphic, corners)) {
            Geometry::Fan(m_List, {corners[0], corners[1], corners[2], corners[3]},
                          Geometry::ToSdl(graphic.DrawColor()));
        }
    }
    // Without this the tint would build up frame by frame: 0.96, then 0.9216, and so on.
    graphic.SetColor(original);
}

bool UiPainter::Project(const Graphic& graphic, const glm::vec3& world, SDL_FPoint& out) const {
    const Canvas* canvas = graphic.GetCanvas();
    if (canvas != nullptr && canvas->EffectiveRenderMode() == Canvas::RenderMode::WorldSpace) {
        return m_World != nullptr && (*m_World)(world, out);
    }
    // Screen-space points are pixels already and need just the flip: on a screen 720 high, y 100
    // becomes 620. A graphic with no canvas is treated the same way.
    out = {world.x, static_cast<float>(m_ScreenHeight) - world.y};
    return true;
}

// All four corners or failure: when one cannot be projected, the others may have been written but
// are not to be used.
bool UiPainter::Corners(const Graphic& graphic, SDL_FPoint out[4]) const {
    const RectTransform* rect = graphic.GetRectTransform();
    if (rect == nullptr) {
        return false;
    }
    const auto corners = rect->WorldCorners();
    for (int i = 0; i < 4; ++i) {
        if (!Project(graphic, corners[static_cast<std::size_t>(i)], out[i])) {
            return false;
        }
    }
    return true;
}

void UiPainter::DrawImage(const Image& image) {
    const RectTransform* rect = image.GetRectTransform();
    const std::vector<glm::vec2> shape = image.FillShape();
    if (rect == nullptr || shape.size() < 3) {
        return;
    }
    std::vector<SDL_FPoint> points;
    points.reserve(shape.size());
    for (const glm::vec2& local : shape) {
        SDL_FPoint point;
        // One point that cannot be projected drops the whole image, since the outline would be
        // wrong without it.
        if (!Project(image, rect->TransformPoint({local, 0.0f}), point)) {
            return;
        }
        points.push_back(point);
    }
    SDL_Texture* texture = nullptr;
    std::vector<SDL_FPoint> uv;
    if (const auto& sprite = image.ActiveSprite(); sprite != nullptr && sprite->GetTexture() != nullptr) {
        const Texture& source = *sprite->GetTexture();
        texture = m_Textures.Get(source.Path().empty() ? source.Name() : source.Path());
        const Rect area = rect->GetRect();
        const Rect part = sprite->GetRect();
        // At least 1, so that a texture of unknown size does not cause a division by zero below.
        const float width = static_cast<float>(std::max(1, source.Width()));
        const float height = static_cast<float>(std::max(1, source.Height()));
        for (const glm::vec2& local : shape) {
            // Where the point lies in the image's rectangle, 0 to 1, which is then carried over to
            // the sprite's part of the texture. With X -50 and width 100, local x 0 gives 0.5; a
            // part at 32, 64 wide, in a texture 256 wide then gives u = (32 + 32) / 256 = 0.25.
            // Working from the rectangle keeps a partly filled shape from squeezing the picture.
            const float fx = area.Width != 0.0f ? (local.x - area.X) / area.Width : 0.0f;
            const float fy = area.Height != 0.0f ? (local.y - area.Y) / area.Height : 0.0f;
            // Sprite rectangles count from the lower left, texture rows from the top.
            uv.push_back({(part.X + fx * part.Width) / width, 1.0f - (part.Y + fy * part.Height) / height});
        }
    }
    // When the picture did not load, the coordinates are left out and the shape is painted in its
    // plain colour.
    Geometry::Fan(m_List, points, Geometry::ToSdl(image.DrawColor()), texture, texture != nullptr ? &uv : nullptr);
}

void UiPainter::DrawText(const Text& text) {
    const RectTransform* rect = text.GetRectTransform();
    SDL_FPoint corners[4];
    if (rect == nullptr || !Corners(text, corners)) {
        return;
    }
    const SDL_FRect box = Bounds(corners);
    const float localHeight = rect->GetRect().Height;
    const float scale = localHeight > 0.0f ? box.h / localHeight : rect->LossyScale().y;
    const int size = static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * scale));
    const glm::vec2 align = Text::AlignmentFraction(text.Alignment());
    const std::string font = text.GetFont() != nullptr ? text.GetFont()->Path() : std::string();

    const InputField* focused = EventSystem::Focused();
    const bool bCaret = focused != nullptr && focused->m_TextComponent.Get() == &text;
    if (size < 2 || (text.GetText().empty() && !bCaret)) {
        return;
    }
    const int wrap = box.w >= 1.0f ? static_cast<int>(std::lround(box.w)) : 0;
    const TextCache::Line line = m_Texts.Get(font, size, text.GetText(), wrap, HorizontalAlign(align.x));
    const SDL_FRect block{box.x + (box.w - static_cast<float>(line.Width)) * align.x,
                          box.y + (box.h - static_cast<float>(line.Height)) * (1.0f - align.y),
                          static_cast<float>(line.Width), static_cast<float>(line.Height)};
    if (line.Texture != nullptr) {
        const Color drawn = text.DrawColor();
        if (const Color& rim = text.Outline(); rim.a > 0.0f) {
            // The glyphs' own picture in the rim's colour, shifted all round: eight copies, no second font.
            const float width = std::max(1.0f, static_cast<float>(size) / 18.0f);
            const Color faded{rim.r, rim.g, rim.b, rim.a * drawn.a};
            for (const auto& [dx, dy] :
                 {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
                SDL_FRect shifted = block;
                shifted.x += static_cast<float>(dx) * width;
                shifted.y += static_cast<float>(dy) * width;
                m_List.Copy(line.Texture, nullptr, shifted, Geometry::ToSdl(faded));
            }
        }
        m_List.Copy(line.Texture, nullptr, block, Geometry::ToSdl(drawn));
    }
    if (bCaret) {
        DrawCaret(text, focused->CaretPosition(), block, size);
    }
}

void UiPainter::DrawCaret(const Text& text, int caret, const SDL_FRect& block, int size) {
    // Blinks twice a second, as text fields do; the picture changes at the next half second.
    m_NextChange = std::min(m_NextChange, (std::floor(m_RealTime * 2.0) + 1.0) / 2.0);
    // Shown in the first half of each second, hidden in the second. At 3.7 the remainder 0.7
    // returns here, with the next change already set to 4.0; setting it first is what brings the
    // caret back.
    if (std::fmod(m_RealTime, 1.0) >= 0.5) {
        return;
    }
    const std::string font = text.GetFont() != nullptr ? text.GetFont()->Path() : std::string();
    const std::string& value = text.GetText();
    const float x =
        block.x + static_cast<float>(m_Texts.MeasureWidth(font, size, value.substr(0, Utf8Offset(value, caret))));
    const float height = static_cast<float>(m_Texts.LineHeight(font, size));
    // An empty text has a block of no height lying on its alignment point, so the caret is centred
    // on that point instead of hanging from it.
    const float top = block.h > 0.0f ? block.y : block.y - height * 0.5f;
    // A twelfth of the font size wide, 2 pixels at size 24, and at least one pixel so that it
    // shows in small text.
    Geometry::Rect(m_List, {x, top, std::max(1.0f, static_cast<float>(size) / 12.0f), height},
                   Geometry::ToSdl(text.DrawColor()));
}

// Painted from back to front: background, axes, tick labels, categories, series, title. Positions
// along the axes are worked out in local units and projected one by one, so they follow a chart in
// the scene; label sizes and offsets are in pixels.
void UiPainter::DrawChart(const LineChart& chart) {
    const RectTransform* rect = chart.GetRectTransform();
    SDL_FPoint corners[4];
    if (rect == nullptr || !Corners(chart, corners)) {
        return;
    }
    const Color tint = chart.DrawColor();
    Geometry::Fan(m_List, {corners[0], corners[1], corners[2], corners[3]}, Geometry::ToSdl(tint));
    // Takes its opacity from the chart, so the axes and their labels fade with it.
    const SDL_Color axis = Geometry::ToSdl({0.45f, 0.45f, 0.5f, tint.a});
    // Corners run lower-left, upper-left, upper-right, lower-right.
    Geometry::Line(m_List, corners[0], corners[1], axis, 1.5f);
    Geometry::Line(m_List, corners[0], corners[3], axis, 1.5f);

    const SDL_FRect box = Bounds(corners);
    // A twelfth of the chart's height on screen, 12 for 150 pixels, held between 8 and 18.
    const int labelSize = std::clamp(static_cast<int>(box.h / 12.0f), 8, 18);
    const Rect area = rect->GetRect();
    const glm::vec2 range = chart.YAxisRange();
    for (float tick : chart.YAxisTicks()) {
        // Carries the value from the axis range to the rectangle's height: tick 25 in a range of 0
        // to 100, on a height of 200, lies 50 above the lower edge.
        const float y = area.Y + (tick - range.x) / (range.y - range.x) * area.Height;
        SDL_FPoint at;
        if (!Project(chart, rect->TransformPoint({area.X, y, 0.0f}), at)) {
            continue;
        }
        char label[32];
        std::snprintf(label, sizeof label, "%.2f", static_cast<double>(tick));
        const TextCache::Line line = m_Texts.Get("", labelSize, label, 0, TextCache::Align::Left);
        if (line.Texture != nullptr) {
            // Above its tick, but below the top one so that it stays on the chart.
            const float top =
                at.y - static_cast<float>(line.Height) < box.y ? at.y : at.y - static_cast<float>(line.Height);
            const SDL_FRect where{at.x + 2.0f, top, static_cast<float>(line.Width), static_cast<float>(line.Height)};
            m_List.Copy(line.Texture, nullptr, where, axis);
        }
    }
    // The categories under the x axis, every n-th one where all of them would not fit side by side.
    const std::vector<std::string>& categories = chart.Categories();
    if (!categories.empty()) {
        // The first series may have more points than there are categories; the larger count sets
        // the spacing.
        const std::size_t slots = std::max(categories.size(), chart.GetSeries(0).Data.size());
        int widest = 0;
        for (const std::string& category : categories) {
            // Measures with the same arguments as the drawing below, so the textures made here are
            // found again there.
            widest = std::max(widest, m_Texts.Get("", labelSize, category, 0, TextCache::Align::Center).Width);
        }
        const float room = box.w / static_cast<float>(slots);
        // The 4 keeps a gap between neighbours. With 12 slots on 240 pixels the room is 20; a
        // widest label of 40 gives 44 / 20 = 2.2, rounded up to 3, so categories 0, 3, 6 and 9 are
        // drawn.
        const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((widest + 4) / room)));
        for (std::size_t i = 0; i < categories.size(); i += every) {
            // The middle of the slot: the first of 4 slots on a width of 200 lies at 25.
            const float x = area.X + (static_cast<float>(i) + 0.5f) / static_cast<float>(slots) * area.Width;
            SDL_FPoint at;
            const TextCache::Line line = m_Texts.Get("", labelSize, categories[i], 0, TextCache::Align::Center);
            if (line.Texture == nullptr || !Project(chart, rect->TransformPoint({x, area.Y, 0.0f}), at)) {
                continue;
            }
            const SDL_FRect where{at.x - static_cast<float>(line.Width) * 0.5f, at.y + 2.0f,
                                  static_cast<float>(line.Width), static_cast<float>(line.Height)};
            m_List.Copy(line.Texture, nullptr, where, axis);
        }
    }
    for (int series = 0; series < chart.SeriesCount(); ++series) {
        const LineChart::Series& data = chart.GetSeries(series);
        Color lineColor = data.LineColor;
        lineColor.a *= tint.a;
        const SDL_Color color = Geometry::ToSdl(lineColor);
        SDL_FPoint previous{};
        for (int i = 0; i < static_cast<int>(data.Data.size()); ++i) {
            const glm::vec2 local = chart.PointPosition(series, i);
            SDL_FPoint point;
            if (!Project(chart, rect->TransformPoint({local, 0.0f}), point)) {
                // Ends this series rather than skipping the point, since going on would join two
                // points across the gap.
                break;
            }
            if (i > 0) {
                Geometry::Line(m_List, previous, point, color, 2.0f);
            }
            // A square of 5 pixels centred on the point, so a series with a single point, which
            // has no line, still shows.
            Geometry::Rect(m_List, {point.x - 2.5f, point.y - 2.5f, 5.0f, 5.0f}, color);
            previous = point;
        }
    }
    if (!chart.Title().empty()) {
        const TextCache::Line line = m_Texts.Get("", labelSize + 2, chart.Title(), 0, TextCache::Align::Center);
        if (line.Texture != nullptr) {
            const SDL_FRect where{box.x + (box.w - static_cast<float>(line.Width)) * 0.5f, box.y + 2.0f,
                                  static_cast<float>(line.Width), static_cast<float>(line.Height)};
            // The title takes the axis colour but stays fully opaque, whatever the chart's own
            // opacity.
            m_List.Copy(line.Texture, nullptr, where, {axis.r, axis.g, axis.b, 255});
        }
    }
}

void UiPainter::DrawGui() {
    const SDL_Color ink{235, 235, 235, 255};
    // The font follows the rectangle's height: 30 gives size 18, within 8 to 32. An empty text has
    // no texture and draws nothing.
    auto label = [&](const GuiRect& rect, const std::string& text, bool bCentre) {
        const int size = std::clamp(static_cast<int>(rect.Height * 0.6f), 8, 32);
        const TextCache::Line line = m_Texts.Get("", size, text, 0, TextCache::Align::Left);
        if (line.Texture == nullptr) {
            return;
        }
        const float x = bCentre ? rect.X + (rect.Width - static_cast<float>(line.Width)) * 0.5f : rect.X + 2.0f;
        const SDL_FRect where{x, rect.Y + (rect.Height - static_cast<float>(line.Height)) * 0.5f,
                              static_cast<float>(line.Width), static_cast<float>(line.Height)};
        m_List.Copy(line.Texture, nullptr, where, ink);
    };
    // Painted in the order of the list, so a later command covers an earlier one. The rectangles
    // are used as they are, with y down, unlike those of the canvases.
    for (const GuiCommand& command : Gui::Commands()) {
        const GuiRect& r = command.Rect;
        switch (command.Type) {
        case GuiCommand::Kind::Label:
            label(r, command.Text, false);
            break;
        case GuiCommand::Kind::Box:
            Geometry::Rect(m_List, {r.X, r.Y, r.Width, r.Height}, SDL_Color{20, 20, 28, 240});
            label(r, command.Text, true);
            break;
        case GuiCommand::Kind::Button:
            Geometry::Rect(m_List, {r.X, r.Y, r.Width, r.Height},
                           command.bPressed ? SDL_Color{70, 70, 80, 230} : SDL_Color{45, 45, 52, 220});
            label(r, command.Text, true);
            break;
        case GuiCommand::Kind::Slider: {
            const float span = command.Max - command.Min;
            // Held to 0 to 1, so a value outside the limits leaves the thumb at an end; 30 between
            // 20 and 60 gives 0.25. Equal limits give 0 instead of a division by zero.
            const float fraction = span != 0.0f ? std::clamp((command.Value - command.Min) / span, 0.0f, 1.0f) : 0.0f;
            Geometry::Rect(m_List, {r.X, r.Y + r.Height * 0.4f, r.Width, r.Height * 0.2f}, {90, 90, 100, 220});
            const float thumb = std::max(8.0f, r.Height * 0.6f);
            // The thumb travels the width less its own size and so stays inside the rectangle: at
            // 200 by 20 it is 12 wide, and a full slider puts its left edge at 188.
            Geometry::Rect(m_List, {r.X + (r.Width - thumb) * fraction, r.Y + (r.Height - thumb) * 0.5f, thumb, thumb},
                           command.bPressed ? SDL_Color{255, 255, 255, 255} : SDL_Color{200, 200, 210, 255});
            break;
        }
        }
    }
}

} // namespace rb::sdl
