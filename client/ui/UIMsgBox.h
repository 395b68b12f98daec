#pragma once

#include <functional>
#include <string>

namespace rb {

// The single message box: one text, an OK button and an optional close button.
class UIMsgBox {
public:
    struct Param {
        std::string Content;
        // True lets the box close, false keeps it open; absent closes it.
        std::function<bool()> OkCallback;
        std::function<void()> CloseCallback;
    };

    // Replaces whatever box is open; the replaced box's callbacks are never called.
    void Show(Param param, bool bHideCloseBtn);
    void OnClickOkBtn();
    void OnClickClose();
    bool IsShow() const { return m_bShown; }
    // Whether the close button is offered with the box on screen.
    bool IsCloseBtnShown() const { return m_bShown && m_bCloseBtnShown; }

    Param param;

private:
    void Hide() { m_bShown = false; }

    bool m_bShown = false;
    bool m_bCloseBtnShown = false;
};

} // namespace rb
