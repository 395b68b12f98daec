/*
 * Edits a one-line text field and keeps its value, caret and label in step. The text is stored as
 * UTF-8 but edited as decoded code points, so the caret and the character limit count code points,
 * not bytes. Incoming text is tested by Accepts, and edits end in Replace, which clamps the caret,
 * refreshes the label and may notify. The focus is held by EventSystem, and the field asks there
 * instead of keeping a flag of its own.
 */
#include "engine/ui/InputField.h"

#include "engine/Maths.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace rb::engine {

namespace {

std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte tell how many bytes follow: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. A stray continuation byte gives -1.
        int extra = lead < 0x80 ? 0 : lead >> 5 == 0x6 ? 1 : lead >> 4 == 0xe ? 2 : lead >> 3 == 0x1e ? 3 : -1;
        if (extra < 0 || i + extra >= utf8.size()) {
            // Broken sequences are skipped a byte at a time rather than guessed at.
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9 it is 0x1f: C3 leaves 3, and (3
        // << 6) | 0x29 is 0xE9.
        char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (next & 0x3f);
        }
        if (!ok) {
            // Drops only the lead byte, so a valid character right after a cut-off sequence is
            // still read.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        // The reverse of Decode: the value's size picks the byte count, and six-bit groups follow
        // the lead byte, highest first.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

// Judges one character for insertion at index `at` of the text so far. A minus is taken only at
// index 0 while the text has none, so "-1-2" filtered as an integer becomes "-12".
bool Accepts(InputField::ContentType type, const std::u32string& text, std::size_t at, char32_t c) {
    if (c < 0x20 || c == 0x7f) {
        return false; // one line: no line feeds or other control characters
    }
    switch (type) {
    case InputField::ContentType::Standard:
        return true;
    case InputField::ContentType::IntegerNumber:
        return (c >= '0' && c <= '9') || (c == '-' && at == 0 && text.find(U'-') == std::u32string::npos);
    case InputField::ContentType::DecimalNumber:
        return (c >= '0' && c <= '9') || (c == '-' && at == 0 && text.find(U'-') == std::u32string::npos) ||
               (c == '.' && text.find(U'.') == std::u32string::npos);
    }
    return false;
}

} // namespace

std::string InputField::Filter(const std::string& text) const {
    std::u32string kept;
    for (char32_t c : Decode(text)) {
        // Only kept characters count towards the limit, and a limit of 0 means none.
        if (m_CharacterLimit > 0 && static_cast<int>(kept.size()) >= m_CharacterLimit) {
            break;
        }
        if (rb::engine::Accepts(m_ContentType, kept, kept.size(), c)) {
            kept.push_back(c);
        }
    }
    return Encode(kept);
}

// The caret and label are brought up to date before listeners run, so a listener that reads the
// field sees the new state. Setting an equal text refreshes the label but does not notify.
void InputField::Replace(std::string text, bool notify) {
    const bool changed = text != m_Text;
    m_Text = std::move(text);
    m_Caret = Maths::Clamp(m_Caret, 0, static_cast<int>(Decode(m_Text).size()));
    UpdateLabel();
    if (changed && notify) {
        m_OnValueChanged.Invoke(m_Text);
    }
}

void InputField::SetText(const std::string& text) {
    Replace(Filter(text), true);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    Replace(Filter(text), false);
}

void InputField::SetCharacterLimit(int limit) {
    m_CharacterLimit = std::max(0, limit);
    // Filters the present text again, so a lower limit cuts it at once: "hello" with a limit of 3
    // becomes "hel", and listeners are told.
    SetText(m_Text);
}

bool InputField::IsFocused() const {
    return EventSystem::Focused() == this;
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) {
        return;
    }
    if (!IsFocused()) {
        EventSystem::SetFocused(this);
    }
    // Runs for a field that already has the focus too, so activating it again moves the caret to
    // the end.
    m_Caret = static_cast<int>(Decode(m_Text).size());
}

void InputField::DeactivateInputField() {
    // Keeps a field that is being disabled from taking the focus away from another one.
    if (!IsFocused()) {
        return;
    }
    // Losing the focus tells the end-of-edit listeners.
    EventSystem::SetFocused(nullptr);
}

void InputField::SetCaretPosition(int position) {
    m_Caret = Maths::Clamp(position, 0, static_cast<int>(Decode(m_Text).size()));
}

void InputField::InsertText(const std::string& utf8) {
    std::u32string text = Decode(m_Text);
    std::size_t at = static_cast<std::size_t>(Maths::Clamp(m_Caret, 0, static_cast<int>(text.size())));
    for (char32_t c : Decode(utf8)) {
        if (m_CharacterLimit > 0 && static_cast<int>(text.size()) >= m_CharacterLimit) {
            break;
        }
        // A rejected character is skipped and the rest still go in: "a5" put into an integer field
        // adds 5 and moves the caret by one.
        if (rb::engine::Accepts(m_ContentType, text, at, c)) {
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
            ++at;
        }
    }
    // Set before Replace, so the clamp there works on the new caret and listeners see it in its
    // final place.
    m_Caret = static_cast<int>(at);
    Replace(Encode(text), true);
}

void InputField::Backspace() {
    std::u32string text = Decode(m_Text);
    if (m_Caret <= 0 || text.empty()) {
        return;
    }
    text.erase(static_cast<std::size_t>(m_Caret - 1), 1);
    --m_Caret;
    Replace(Encode(text), true);
}

void InputField::DeleteForward() {
    std::u32string text = Decode(m_Text);
    if (m_Caret >= static_cast<int>(text.size())) {
        return;
    }
    text.erase(static_cast<std::size_t>(m_Caret), 1);
    // The caret index stays, since the following characters move up to it.
    Replace(Encode(text), true);
}

void InputField::MoveCaret(int characters) {
    SetCaretPosition(m_Caret + characters);
}

void InputField::Submit() {
    // Each edit has already stored its text, so submitting only gives up the focus.
    DeactivateInputField();
}

void InputField::UpdateLabel() {
    if (Text* label = m_TextComponent.Get()) {
        label->SetText(m_Text);
    }
    if (Graphic* placeholder = m_Placeholder.Get()) {
        placeholder->SetEnabled(m_Text.empty());
    }
}

void InputField::OnPointerClick(const PointerEventData& data) {
    if (data.Button == 0) {
        ActivateInputField();
    }
}

void InputField::Awake() {
    // Applies the type and limit to the initial text and fills the label, without telling
    // listeners.
    SetTextWithoutNotify(m_Text);
}

void InputField::OnDisable() {
    DeactivateInputField();
}

} // namespace rb::engine
