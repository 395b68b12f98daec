/*
 * Turns pointer, scroll, text and key input into calls on UI components. PointerDown picks the
 * handlers for a press and stores them in the shared pointer state, PointerMove turns travel into
 * drags, and EndPress, reached from PointerUp or CancelPointer, delivers the ending and resets
 * that state. Text and keys go to the focused input field instead. Each input call first opens a
 * FeedScope and asks the hook, which may refuse it.
 */
#include "engine/ui/EventSystem.h"

#include "engine/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UISystem.h"

#include <glm/geometric.hpp>

namespace rb::engine {

namespace {

// One press, from down to release. The handlers are chosen at the press and kept, so a drag
// continues after the pointer leaves its object. They are separate because different ancestors may
// take them, such as a button inside a draggable list.
struct PointerState {
    bool bDown = false;
    bool bDragging = false;
    int Button = 0;
    glm::vec2 Position{0.0f};
    glm::vec2 PressPosition{0.0f};
    // Where the last notification of this press was raised, for the drag deltas.
    glm::vec2 LastEvent{0.0f};
    Ref<GameObject> Target;
    Ref<GameObject> PressHandler;
    Ref<GameObject> ClickHandler;
    Ref<GameObject> DragHandler;
};

PointerState g_Pointer;
Ref<InputField> g_Focused;
float g_DragThreshold = 10.0f;
// When empty, every call goes through. Clear leaves it in place.
std::function<bool(const EventSystem::Feed&)> g_FeedHook;
// Calls in progress: only the outermost is a feed.
int g_FeedDepth = 0;

// Holds a call's place while it runs; Admitted tells whether the hook lets an outermost call through.
class FeedScope {
public:
    // Counting in the constructor and destructor covers the early returns. Copying is deleted
    // because a copy would lower the count without having raised it.
    FeedScope() { ++g_FeedDepth; }
    ~FeedScope() { --g_FeedDepth; }
    FeedScope(const FeedScope&) = delete;
    FeedScope& operator=(const FeedScope&) = delete;

    static bool Admitted(EventSystem::Feed::Kind what, glm::vec2 position = glm::vec2(0.0f),
                         glm::vec2 delta = glm::vec2(0.0f), int code = 0, const std::string& text = {}) {
        // The caller's scope is already open, so an outermost call sees a depth of 1. The
        // PointerMove made by PointerUp runs at 2 and is not reported, nor is input sent from
        // inside the hook.
        if (!g_FeedHook || g_FeedDepth != 1) {
            return true;
        }
        EventSystem::Feed feed;
        feed.What = what;
        feed.Position = position;
        feed.Delta = delta;
        feed.Code = code;
        feed.Text = text;
        return g_FeedHook(feed);
    }
};

// Only behaviours have an enabled flag; other components always listen.
bool Listens(const Component& component) {
    const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
    return behaviour == nullptr || behaviour->Enabled();
}

// The nearest object from `from` upwards with an enabled component implementing I.
template <class I>
GameObject* FindHandler(GameObject* from) {
    for (Transform* at = from != nullptr ? from->GetTransform() : nullptr; at != nullptr; at = at->Parent()) {
        for (Component* component : at->GetGameObject()->Components()) {
            if (dynamic_cast<I*>(component) != nullptr && Listens(*component)) {
                return at->GetGameObject();
            }
        }
    }
    return nullptr;
}

// Calls every listening handler on the object, not just the first. A null or inactive object is
// skipped, so callers pass in what they looked up without checking it.
template <class I, class Call>
void Deliver(GameObject* object, Call call) {
    if (object == nullptr || !object->ActiveInHierarchy()) {
        return;
    }
    for (Component* component : object->Components()) {
        if (auto* handler = dynamic_cast<I*>(component); handler != nullptr && Listens(*component)) {
            call(*handler);
        }
    }
}

// Takes the press details from g_Pointer, which must therefore be up to date first. EndPress and
// Scroll then replace Target with what is under the pointer now.
PointerEventData MakeData(const glm::vec2& position, const glm::vec2& delta) {
    PointerEventData data;
    data.Position = position;
    data.PressPosition = g_Pointer.PressPosition;
    data.Delta = delta;
    data.Button = g_Pointer.Button;
    data.Target = g_Pointer.Target.Get();
    data.bDragging = g_Pointer.bDragging;
    return data;
}

void EndPress(const glm::vec2& position, bool allowClick) {
    GameObject* released = UISystem::Raycast(position);
    PointerEventData data = MakeData(position, position - g_Pointer.LastEvent);
    data.Target = released;
    Deliver<IPointerUpHandler>(g_Pointer.PressHandler.Get(),
                               [&](IPointerUpHandler& handler) { handler.OnPointerUp(data); });
    GameObject* clicked = g_Pointer.ClickHandler.Get();
    // A click needs the release to lead to the same click handler as the press. Pressing a
    // button's label and releasing on its icon still clicks; releasing elsewhere or after a drag
    // does not.
    if (allowClick && !g_Pointer.bDragging && clicked != nullptr &&
        FindHandler<IPointerClickHandler>(released) == clicked) {
        Deliver<IPointerClickHandler>(clicked, [&](IPointerClickHandler& handler) { handler.OnPointerClick(data); });
    }
    if (g_Pointer.bDragging) {
        Deliver<IEndDragHandler>(g_Pointer.DragHandler.Get(),
                                 [&](IEndDragHandler& handler) { handler.OnEndDrag(data); });
    }
    // Reset only after the handlers have run, so they still see the press as down, and a
    // PointerDown made from one of them is ignored. The position outlives the press for
    // PointerPosition.
    const glm::vec2 keep = g_Pointer.Position;
    g_Pointer = PointerState{};
    g_Pointer.Position = keep;
}

} // namespace

void EventSystem::PointerDown(const glm::vec2& position, int button) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::PointerDown, position, glm::vec2(0.0f), button)) {
        return;
    }
    UISystem::EnsureInstalled();
    g_Pointer.Position = position;
    if (g_Pointer.bDown) {
        return; // one press at a time; further buttons wait for the release
    }
    GameObject* target = UISystem::Raycast(position);
    if (InputField* focused = g_Focused.Get()) {
        // A press on empty space has no target and counts as outside, so it also ends the editing.
        const bool inside = target != nullptr && target->GetTransform()->IsChildOf(focused->GetTransform());
        if (!inside) {
            focused->DeactivateInputField();
        }
    }
    // The whole press is recorded before anything is delivered, because MakeData reads it and a
    // handler may query this class.
    g_Pointer.bDown = true;
    g_Pointer.bDragging = false;
    g_Pointer.Button = button;
    g_Pointer.PressPosition = position;
    g_Pointer.LastEvent = position;
    g_Pointer.Target = target;
    g_Pointer.PressHandler = FindHandler<IPointerDownHandler>(target);
    g_Pointer.ClickHandler = FindHandler<IPointerClickHandler>(target);
    g_Pointer.DragHandler = FindHandler<IDragHandler>(target);
    const PointerEventData data = MakeData(position, {0.0f, 0.0f});
    Deliver<IPointerDownHandler>(g_Pointer.PressHandler.Get(),
                                 [&](IPointerDownHandler& handler) { handler.OnPointerDown(data); });
}

void EventSystem::PointerMove(const glm::vec2& position) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::PointerMove, position)) {
        return;
    }
    g_Pointer.Position = position;
    if (!g_Pointer.bDown) {
        return;
    }
    GameObject* dragger = g_Pointer.DragHandler.Get();
    // Without a drag handler the press never becomes a drag, so it can travel any distance and
    // still click.
    if (dragger == nullptr) {
        return;
    }
    if (!g_Pointer.bDragging) {
        // At the default threshold of 10, a press at (100, 100) starts dragging at (106, 108),
        // which is exactly 10 away.
        if (glm::length(position - g_Pointer.PressPosition) < g_DragThreshold) {
            return;
        }
        g_Pointer.bDragging = true;
        const PointerEventData begin = MakeData(position, position - g_Pointer.LastEvent);
        Deliver<IBeginDragHandler>(dragger, [&](IBeginDragHandler& handler) { handler.OnBeginDrag(begin); });
    }
    // LastEvent has not moved since the press when a drag begins, so the first OnDrag carries the
    // same full delta as OnBeginDrag, (6, 8) in that example. Later ones carry only the travel
    // since the previous event.
    const PointerEventData data = MakeData(position, position - g_Pointer.LastEvent);
    g_Pointer.LastEvent = position;
    // Looked up again instead of using `dragger`, since OnBeginDrag may have ended the press.
    Deliver<IDragHandler>(g_Pointer.DragHandler.Get(), [&](IDragHandler& handler) { handler.OnDrag(data); });
}

void EventSystem::PointerUp(const glm::vec2& position, int button) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::PointerUp, position, glm::vec2(0.0f), button)) {
        return;
    }
    // Only the button that started the press can end it.
    if (!g_Pointer.bDown || button != g_Pointer.Button) {
        return;
    }
    // A release at a new position first moves there, so the last stretch still reaches the drag
    // handler or can start a drag, which rules out the click.
    if (position != g_Pointer.Position) {
        PointerMove(position);
    }
    EndPress(position, true);
}

void EventSystem::CancelPointer() {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::CancelPointer)) {
        return;
    }
    // Ends the press at the last known position. The up and end-drag handlers still run, so they
    // can undo their pressed state, but there is no click.
    if (g_Pointer.bDown) {
        EndPress(g_Pointer.Position, false);
    }
}

void EventSystem::Scroll(const glm::vec2& position, const glm::vec2& delta) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::Scroll, position, delta)) {
        return;
    }
    UISystem::EnsureInstalled();
    g_Pointer.Position = position;
    GameObject* target = UISystem::Raycast(position);
    // Delta holds the scroll amount here, not pointer travel.
    PointerEventData data = MakeData(position, delta);
    data.Target = target;
    Deliver<IScrollHandler>(FindHandler<IScrollHandler>(target),
                            [&](IScrollHandler& handler) { handler.OnScroll(data); });
}

void EventSystem::SetFeedHook(std::function<bool(const Feed&)> hook) {
    g_FeedHook = std::move(hook);
}

// Goes through the ordinary entry points and opens no scope itself, so the hook is asked about an
// applied feed too when Apply is called from outside. Code holds a button or a key, depending on
// the kind.
void EventSystem::Apply(const Feed& feed) {
    switch (feed.What) {
    case Feed::Kind::PointerDown:
        PointerDown(feed.Position, feed.Code);
        break;
    case Feed::Kind::PointerMove:
        PointerMove(feed.Position);
        break;
    case Feed::Kind::PointerUp:
        PointerUp(feed.Position, feed.Code);
        break;
    case Feed::Kind::CancelPointer:
        CancelPointer();
        break;
    case Feed::Kind::Scroll:
        Scroll(feed.Position, feed.Delta);
        break;
    case Feed::Kind::TextInput:
        TextInput(feed.Text);
        break;
    case Feed::Kind::KeyDown:
        KeyDown(static_cast<Key>(feed.Code));
        break;
    }
}

bool EventSystem::IsPointerDown() {
    return g_Pointer.bDown;
}

GameObject* EventSystem::PressedObject() {
    // Null once the press has become a drag, as it can no longer click.
    return g_Pointer.bDown && !g_Pointer.bDragging ? g_Pointer.ClickHandler.Get() : nullptr;
}

glm::vec2 EventSystem::PointerPosition() {
    return g_Pointer.Position;
}

void EventSystem::TextInput(const std::string& utf8) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::TextInput, glm::vec2(0.0f), glm::vec2(0.0f), 0, utf8)) {
        return;
    }
    InputField* field = g_Focused.Get();
    // Checked on each input, since a field may stop being interactable while it has the focus.
    if (field != nullptr && field->IsInteractable()) {
        field->InsertText(utf8);
    }
}

void EventSystem::KeyDown(Key key) {
    const FeedScope scope;
    if (!FeedScope::Admitted(Feed::Kind::KeyDown, glm::vec2(0.0f), glm::vec2(0.0f), static_cast<int>(key))) {
        return;
    }
    InputField* field = g_Focused.Get();
    if (field == nullptr || !field->IsInteractable()) {
        return;
    }
    switch (key) {
    case Key::Backspace:
        field->Backspace();
        break;
    case Key::Delete:
        field->DeleteForward();
        break;
    case Key::Left:
        field->MoveCaret(-1);
        break;
    case Key::Right:
        field->MoveCaret(1);
        break;
    case Key::Home:
        field->SetCaretPosition(0);
        break;
    case Key::End:
        field->SetCaretPosition(1 << 30);
        break;
    case Key::Enter:
        field->Submit();
        break;
    }
}

InputField* EventSystem::Focused() {
    return g_Focused.Get();
}

void EventSystem::SetFocused(InputField* field) {
    InputField* previous = g_Focused.Get();
    if (previous == field) {
        return;
    }
    // Replaced before the listeners run, so Focused already answers the new field inside them. The
    // equality test above keeps a repeated call from ending the edit.
    g_Focused = field;
    // The field losing the focus ends its edit.
    if (previous != nullptr) {
        previous->m_OnEndEdit.Invoke(previous->GetText());
    }
}

float EventSystem::DragThreshold() {
    return g_DragThreshold;
}

void EventSystem::SetDragThreshold(float pixels) {
    UISystem::EnsureInstalled(); // so that Engine::Reset restores the default
    // A negative threshold becomes 0, at which the first move over a drag handler starts the drag.
    g_DragThreshold = pixels < 0.0f ? 0.0f : pixels;
}

// Drops the press and the focus without notifying anyone: no up, end-drag or end-edit call is
// made. The threshold repeats the initial value of g_DragThreshold, so the two have to change
// together.
void EventSystem::Clear() {
    g_Pointer = PointerState{};
    g_Focused.Reset();
    g_DragThreshold = 10.0f;
}

} // namespace rb::engine
