#include "ui/UIMsgBox.h"

namespace rb {

void UIMsgBox::Show(Param newParam, bool bHideCloseBtn) {
    param = std::move(newParam);
    m_bShown = true;
    m_bCloseBtnShown = !bHideCloseBtn;
}

void UIMsgBox::OnClickOkBtn() {
    // Copied, so that a box shown from inside the callback does not destroy the callback while it runs; when
    // the callback accepts, that new box is hidden with this one.
    const auto callback = param.OkCallback;
    if (!callback || callback()) {
        Hide();
    }
}

void UIMsgBox::OnClickClose() {
    const auto callback = param.CloseCallback;
    if (callback) {
        callback();
    }
    Hide();
}

} // namespace rb
