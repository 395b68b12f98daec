#pragma once

#include "engine/tween/ITextTarget.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string>
#include <utility>

namespace rb::engine {

class Font;

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A text label: UTF-8 text drawn in its rectangle with a font, size, colour and alignment. Line feeds break
// lines; the front-end wraps long lines at the rectangle's width. Number counters write into it.
class Text : public Graphic, public ITextTarget {
public:
    Text() { SetRaycastTarget(false); }

    const std::string& GetText() const override { return m_Text; }
    void SetText(std::string text) override { m_Text = std::move(text); }
    const std::shared_ptr<Font>& GetFont() const { return m_Font; }
    void SetFont(std::shared_ptr<Font> font) { m_Font = std::move(font); }
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    TextAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(TextAlignment alignment) { m_Alignment = alignment; }
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    // A rim of this colour round every glyph, faded with the text; a clear colour (the default) draws none.
    const Color& Outline() const { return m_Outline; }
    void SetOutline(const Color& color) { m_Outline = color; }

    // Where a block of text lines sits: 0, 0.5 or 1 across (left, centre, right) and up (bottom, middle, top).
    static glm::vec2 AlignmentFraction(TextAlignment alignment);

private:
    std::string m_Text;
    std::shared_ptr<Font> m_Font;
    int m_FontSize = 14;
    TextAlignment m_Alignment = TextAlignment::UpperLeft;
    float m_LineSpacing = 1.0f;
    Color m_Outline{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace rb::engine
