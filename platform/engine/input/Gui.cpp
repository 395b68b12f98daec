#include "engine/input/Gui.h"

#include "engine/FxPhase.h"
#include "engine/LiveComponents.h"
#include "engine/input/GuiBehaviour.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace rb::engine {

namespace {

struct GuiState {
    std::vector<GuiCommand> Commands;
    // Where the primary button went down, while it is held (and in the frame it is released).
    glm::vec2 PressAt{0.0f};
    bool bPress = false;
};

GuiState& GetGui() {
    static GuiState state;
    return state;
}

// Whether the current press began on `rect`.
bool PressedOn(const GuiRect& rect) {
    const auto& gui = GetGui();
    return gui.bPress && rect.Contains(gui.PressAt.x, gui.PressAt.y);
}

} // namespace

void Gui::Clear() {
    // Replacing the whole state drops a held press too, so a button still down afterwards acts on
    // no control until it goes down again. The behaviour count lives outside this state because it
    // follows objects that still exist.
    GetGui() = GuiState{};
}

namespace {

int g_GuiBehaviours = 0;

} // namespace

GuiBehaviour::GuiBehaviour() {
    ++g_GuiBehaviours;
    FxPhase::Ensure();
}

GuiBehaviour::GuiBehaviour(const GuiBehaviour& other) : Behaviour(other) {
    // Copies must be counted as well, since the destructor decrements for them too; otherwise the
    // count could reach 0 with behaviours alive and RunPass would skip them.
    ++g_GuiBehaviours;
    FxPhase::Ensure();
}

GuiBehaviour::~GuiBehaviour() {
    --g_GuiBehaviours;
}

int GuiBehaviour::Count() {
    return g_GuiBehaviours;
}

glm::vec2 Gui::PointerPosition() {
    const glm::vec3 pointer = Input::MousePosition();
    // Input measures y up from the bottom and GuiRect down from the top: on a screen 720 high, a
    // pointer at y 700 becomes 20.
    return {pointer.x, static_cast<float>(Screen::Height()) - pointer.y};
}

namespace {

void Record(GuiCommand::Kind kind, const GuiRect& rect, const std::string& text) {
    GuiCommand command;
    command.Type = kind;
    command.Rect = rect;
    command.Text = text;
    GetGui().Commands.push_back(std::move(command));
}

} // namespace

void Gui::Label(const GuiRect& rect, const std::string& text) {
    Record(GuiCommand::Kind::Label, rect, text);
}

void Gui::Box(const GuiRect& rect, const std::string& text) {
    Record(GuiCommand::Kind::Box, rect, text);
}

bool Gui::Button(const GuiRect& rect, const std::string& text) {
    const glm::vec2 pointer = PointerPosition();
    const bool pressedOn = PressedOn(rect);
    GuiCommand command;
    command.Type = GuiCommand::Kind::Button;
    command.Rect = rect;
    command.Text = text;
    command.bPressed = pressedOn && Input::GetMouseButton(0);
    GetGui().Commands.push_back(std::move(command));
    // Both the press point and the current pointer must lie in the rectangle, so dragging off
    // before the release cancels the click.
    return pressedOn && Input::GetMouseButtonUp(0) && rect.Contains(pointer.x, pointer.y);
}

float Gui::HorizontalSlider(const GuiRect& rect, float value, float min, float max) {
    const float low = std::min(min, max);
    const float high = std::max(min, max);
    // Clamp gets the ordered bounds because min may be greater than max; the interpolation below
    // keeps the caller's order, so such a slider falls from left to right.
    value = Maths::Clamp(value, low, high);
    const bool pressedOn = PressedOn(rect);
    if (pressedOn && rect.Width > 0.0f) {
        // With X 100, Width 200 and the pointer at 150, t is 0.25, which gives 2.5 for a range of
        // 0 to 10 and 7.5 for 10 to 0. Past either end the value stays at that end. The width test
        // above prevents a division by zero.
        const float t = Maths::Clamp01((PointerPosition().x - rect.X) / rect.Width);
        value = Maths::LerpUnclamped(min, max, t);
    }
    GuiCommand command;
    command.Type = GuiCommand::Kind::Slider;
    command.Rect = rect;
    command.Value = value;
    command.Min = min;
    command.Max = max;
    command.bPressed = pressedOn && Input::GetMouseButton(0);
    GetGui().Commands.push_back(std::move(command));
    return value;
}

const std::vector<GuiCommand>& Gui::Commands() {
    return GetGui().Commands;
}

bool Gui::Covers(const glm::vec2& screenPoint) {
    const float x = screenPoint.x;
    const float y = static_cast<float>(Screen::Height()) - screenPoint.y;
    for (const GuiCommand& command : GetGui().Commands) {
        // A label is text over whatever is beneath; it takes no press.
        if (command.Type != GuiCommand::Kind::Label && command.Rect.Contains(x, y)) {
            return true;
        }
    }
    return false;
}

void Gui::RunPass() {
    auto& gui = GetGui();
    gui.Commands.clear();
    // The press has to be stored before any OnGUI runs, or controls would miss it in the frame it
    // begins.
    if (Input::GetMouseButtonDown(0)) {
        gui.PressAt = PointerPosition();
        gui.bPress = true;
    }
    if (GuiBehaviour::Count() > 0) {
        for (GuiBehaviour* behaviour : LiveComponents<GuiBehaviour>()) {
            behaviour->OnGUI();
        }
    }
    // The press ends only after the OnGUI calls, because Button needs it in the frame of the
    // release.
    if (!Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0)) {
        gui.bPress = false;
    }
    // A press and release within one frame ends the press too.
    if (Input::GetMouseButtonUp(0) && !Input::GetMouseButton(0)) {
        gui.bPress = false;
    }
}

} // namespace rb::engine
