#pragma once

#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "ui/UIMsgBox.h"

namespace rb {

class UICasino;
class UIRedAlert;

// The scene-wide message service: owns the box, the red alert strip and the casino panel. One per scene;
// it registers itself when created and leaves with its scene.
class MessageBox : public engine::Behaviour {
public:
    // The single instance, or null while no scene carries one.
    static MessageBox* Instance() { return instance; }

    // The casino panel offers itself when the HUD's form is made: the form is no part of this scene.
    UICasino* casino = nullptr;
    // Found below the service object when it is created.
    UIMsgBox* msgBox = nullptr;
    UIRedAlert* redAlert = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // With the close button.
    void Show(UIMsgBox::Param param);
    void ShowOkBox(const std::string& content, std::function<bool()> okCallback = nullptr,
                   std::function<void()> closeCallback = nullptr);
    void ShowOkBoxNoClose(const std::string& content, std::function<bool()> okCallback);
    void ShowAlert(const std::string& alert);
    // "error code:" and the code's ESrvErrCode name (its decimal value when it has none).
    void ShowErrorInfo(int errCode);
    void ShowCasino();
    // Shown at once without the close button when no box is open, else kept until the open box closes.
    void ShowBroken(const std::string& content, std::function<bool()> okCallback);

    // The alert line ShowErrorInfo shows.
    static std::string ErrorInfoText(int errCode);

private:
    inline static MessageBox* instance = nullptr;
};

} // namespace rb
