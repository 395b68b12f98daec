#pragma once

#include "engine/Maths.h"

#include <string>
#include <vector>

namespace rb::engine {

// A rectangle of the immediate-mode GUI: pixels from the top left of the screen, y down.
struct GuiRect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    bool Contains(float x, float y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
};

// One control drawn this frame, for the front-end.
struct GuiCommand {
    enum class Kind { Label, Button, Slider, Box };
    Kind Type = Kind::Label;
    GuiRect Rect;
    std::string Text;
    // Sliders.
    float Value = 0.0f;
    float Min = 0.0f;
    float Max = 1.0f;
    // The pointer is pressing this control.
    bool bPressed = false;
};

// The immediate-mode GUI: GuiBehaviour::OnGUI calls these once a frame (after LateUpdate); each call records
// a command for the front-end and answers the pointer from Input. Without a front-end nothing is drawn and,
// with no pointer fed, nothing is pressed.
class Gui {
public:
    static void Label(const GuiRect& rect, const std::string& text);
    // A filled panel with its text centred; it answers no pointer.
    static void Box(const GuiRect& rect, const std::string& text);
    // True in the frame the primary button is released over the button after being pressed on it.
    static bool Button(const GuiRect& rect, const std::string& text);
    // The value, moved to the pointer while the primary button drags on the slider (pressed on it).
    static float HorizontalSlider(const GuiRect& rect, float value, float min, float max);

    // The commands of the last GUI pass, in call order.
    static const std::vector<GuiCommand>& Commands();
    // Whether a box, button or slider of the last pass lies under a screen point (pixels from the lower left,
    // y up, as the UI's pointer events have it). The GUI is drawn over every canvas, so a press there is the
    // GUI's alone.
    static bool Covers(const glm::vec2& screenPoint);
    // Runs every OnGUI of active, enabled GuiBehaviours, in creation order (the frame loop calls it).
    static void RunPass();
    // Forgets the drawing commands and the held press (Engine::Reset).
    static void Clear();
    // The pointer in GUI coordinates.
    static glm::vec2 PointerPosition();
};

} // namespace rb::engine
