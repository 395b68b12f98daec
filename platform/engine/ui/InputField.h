#pragma once

#include "engine/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

#include <string>

namespace rb::engine {

class Graphic;
class Text;

// A one-line text entry. A click focuses it; typed text goes to the focused field at its caret (the
// front-end, or tests, hand text to EventSystem); Enter, a press elsewhere or deactivating ends the edit
// and tells the end-of-edit listeners the text. The text element shows the text, the placeholder shows
// while it is empty.
class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber };

    const std::string& GetText() const { return m_Text; }
    // Cut to the character limit and filtered by the content type; value-changed listeners are told.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    ContentType GetContentType() const { return m_ContentType; }
    void SetContentType(ContentType type) { m_ContentType = type; }
    // In characters (UTF-8 code points); 0 is no limit.
    int CharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);

    bool IsFocused() const;
    // Takes the focus (the caret goes to the end of the text).
    void ActivateInputField();
    // Ends the edit: the end-of-edit listeners get the text.
    void DeactivateInputField();

    // The caret as a character index, 0..length.
    int CaretPosition() const { return m_Caret; }
    void SetCaretPosition(int position);

    // Editing, as the focused field receives it.
    void InsertText(const std::string& utf8);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int characters);
    void Submit();

    UIEvent<const std::string&>& OnValueChanged() { return m_OnValueChanged; }
    UIEvent<const std::string&>& OnEndEdit() { return m_OnEndEdit; }

    void OnPointerClick(const PointerEventData& data) override;
    void Awake() override;
    void OnDisable() override;

    Ref<Text> m_TextComponent;
    Ref<Graphic> m_Placeholder;

    // Shows the current text in the text element and the placeholder when it is empty.
    void UpdateLabel();

private:
    friend class EventSystem;
    std::string Filter(const std::string& text) const;
    void Replace(std::string text, bool notify);

    std::string m_Text;
    ContentType m_ContentType = ContentType::Standard;
    int m_CharacterLimit = 0;
    int m_Caret = 0;
    UIEvent<const std::string&> m_OnValueChanged;
    UIEvent<const std::string&> m_OnEndEdit;
};

} // namespace rb::engine
