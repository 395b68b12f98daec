/*
 * Turns requests aimed at an object into the raw pointer, text and key events that EventSystem
 * takes. ScreenPoint finds the object's centre, IsHittable checks by raycast that the pointer
 * would reach it there, and Click and Drag send events only after both succeed. Type and Retype
 * first click through Focus, because text and keys carry no target and go to whichever field has
 * the focus. The driver keeps no state of its own; the focus lives in EventSystem.
 */
#include "engine/ui/PointerDriver.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"

namespace rb::engine {

namespace {

GameObject* FindActive(const std::string& path) {
    GameObject* object = GameObject::Find(path);
    if (object == nullptr) {
        Log::Error("PointerDriver: no active object at " + path);
    }
    return object;
}

// Clicks the object and answers the input field that took the focus, one inside the object.
InputField* Focus(const GameObject& object) {
    if (!PointerDriver::Click(object)) {
        return nullptr;
    }
    InputField* field = EventSystem::Focused();
    // A successful click proves only that something inside the object was hit. The focused field
    // must also lie within the object, or the typing that follows would go to a different field.
    if (field == nullptr || !field->GetTransform()->IsChildOf(object.GetTransform())) {
        Log::Error("PointerDriver: no input field took the focus at " + object.Name());
        return nullptr;
    }
    return field;
}

} // namespace

bool PointerDriver::ScreenPoint(const GameObject& object, glm::vec2& out) {
    const RectTransform* rect = object.GetRectTransform();
    if (rect == nullptr) {
        return false;
    }
    // Brings pending layout changes up to date first; otherwise the centre could be read from a
    // rectangle that is about to move.
    UISystem::UpdateLayouts();
    const glm::vec2 centre = rect->GetRect().Center();
    // The transformed x and y are used directly as screen pixels, in the raycast as well as in the
    // pointer events.
    out = glm::vec2(rect->TransformPoint({centre.x, centre.y, 0.0f}));
    return true;
}

bool PointerDriver::IsHittable(const GameObject& object) {
    glm::vec2 point;
    if (!ScreenPoint(object, point)) {
        return false;
    }
    const GameObject* hit = UISystem::Raycast(point);
    // A hit on a descendant counts, such as the label inside a button, while another element
    // covering the centre makes this false.
    return hit != nullptr && hit->GetTransform()->IsChildOf(object.GetTransform());
}

void PointerDriver::ClickAt(const glm::vec2& position) {
    EventSystem::PointerDown(position);
    EventSystem::PointerUp(position);
}

bool PointerDriver::Click(const GameObject& object) {
    glm::vec2 point;
    // An object without a rect transform fails here too, with the same message as a covered one.
    if (!ScreenPoint(object, point) || !IsHittable(object)) {
        Log::Error("PointerDriver: " + object.Name() + " is not what the pointer hits at its centre");
        return false;
    }
    ClickAt(point);
    return true;
}

bool PointerDriver::Click(const std::string& path) {
    const GameObject* object = FindActive(path);
    return object != nullptr && Click(*object);
}

void PointerDriver::DragAt(const glm::vec2& from, const glm::vec2& to, int steps) {
    steps = steps < 1 ? 1 : steps;
    EventSystem::PointerDown(from);
    for (int i = 1; i <= steps; ++i) {
        // Counting from 1 makes the last move land on `to`, so drag handlers see the end position
        // before the release. From x = 0 to 100 in four steps the moves go to 25, 50, 75 and 100.
        EventSystem::PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    EventSystem::PointerUp(to);
}

bool PointerDriver::Drag(const std::string& path, const glm::vec2& offset, int steps) {
    const GameObject* object = FindActive(path);
    glm::vec2 point;
    // Only the starting point has to hit the object; the end, `offset` pixels away, may lie
    // anywhere. The null test must come first because the later checks dereference the object.
    if (object == nullptr || !ScreenPoint(*object, point) || !IsHittable(*object)) {
        Log::Error("PointerDriver: cannot drag " + path);
        return false;
    }
    DragAt(point, point + offset, steps);
    return true;
}

bool PointerDriver::Type(const std::string& path, const std::string& text) {
    const GameObject* object = FindActive(path);
    if (object == nullptr || Focus(*object) == nullptr) {
        return false;
    }
    // Text already in the field is kept, unlike in Retype. Enter then ends the edit, which is what
    // informs the end-of-edit listeners.
    EventSystem::TextInput(text);
    EventSystem::KeyDown(EventSystem::Key::Enter);
    return true;
}

bool PointerDriver::Retype(const GameObject& field, const std::string& text) {
    const InputField* input = Focus(field);
    if (input == nullptr) {
        return false;
    }
    // Backspace erases what stands before the caret, so the caret has to be behind the last
    // character for the loop to clear everything.
    EventSystem::KeyDown(EventSystem::Key::End);
    // One press per character: continuation bytes of UTF-8 are no characters of their own.
    const std::string held = input->GetText();
    // Walks a copy, because GetText returns a reference to the very text that each Backspace
    // shortens.
    for (const char byte : held) {
        // Continuation bytes have 10 as their top two bits. "né" is the bytes 6E C3 A9; A9 masked
        // with C0 is 80 and is skipped, so two presses are sent for three bytes.
        if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) {
            EventSystem::KeyDown(EventSystem::Key::Backspace);
        }
    }
    EventSystem::TextInput(text);
    EventSystem::KeyDown(EventSystem::Key::Enter);
    return true;
}

} // namespace rb::engine
