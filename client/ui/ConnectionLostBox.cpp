#include "ui/ConnectionLostBox.h"

#include <string>

#include "engine/Log.h"
#include "net/EventDef.h"
#include "shell/GameEntry.h"
#include "ui/UIMsgBox.h"

namespace rb {

ConnectionLostBox::ConnectionLostBox() {
    m_Events.Subscribe(Constant::EventDef::ConnectionLost,
                       [](const void*, const framework::GameEventArgs&) { Show(); });
}

void ConnectionLostBox::Show() {
    if (GameEntry::MsgBox == nullptr) {
        engine::Log::Error("ConnectionLostBox: no message box to tell the player the connection is lost");
        return;
    }
    UIMsgBox::Param param;
    param.Content = GameEntry::GetRawString(TextKey);
    if (param.Content.empty()) {
        // The player must still learn the connection is gone, if only by the key.
        engine::Log::Error(std::string("ConnectionLostBox: no dictionary text for ") + TextKey);
        param.Content = TextKey;
    }
    param.OkCallback = [] {
        GameEntry::Restart();
        return true;
    };
    GameEntry::MsgBox->Show(std::move(param), false);
}

} // namespace rb
