#pragma once

#include <glm/vec2.hpp>

#include <string>

namespace rb::engine {

class GameObject;

// Plays the player's part headless: presses, drags and types through EventSystem exactly as the front-end
// does, so the hit test decides what is reached. Each operation aimed at an object answers false (and logs
// why) unless that object, or something inside it, is what the pointer hits at its centre.
class PointerDriver {
public:
    // The centre of the object's rectangle on screen.
    static bool ScreenPoint(const GameObject& object, glm::vec2& out);
    // Whether the pointer at the object's centre hits it or one of its descendants.
    static bool IsHittable(const GameObject& object);

    static void ClickAt(const glm::vec2& position);
    // A click on the active object at this path ("Canvas/Panel/OkButton", as GameObject::Find takes it).
    static bool Click(const std::string& path);
    static bool Click(const GameObject& object);
    // Press at `from`, move in `steps` equal moves to `to`, release there.
    static void DragAt(const glm::vec2& from, const glm::vec2& to, int steps = 4);
    static bool Drag(const std::string& path, const glm::vec2& offset, int steps = 4);
    // Clicks the input field at the path, types `text` and presses Enter.
    static bool Type(const std::string& path, const std::string& text);
    // Clicks the input field, erases what it holds as a person would (End, then Backspace), types `text` and
    // presses Enter.
    static bool Retype(const GameObject& field, const std::string& text);
};

} // namespace rb::engine
