#pragma once

#include "common.pb.h"
#include "engine/Behaviour.h"

namespace rb::engine {
class Button;
class GameObject;
class InputField;
class Text;
} // namespace rb::engine

namespace rb {

// The naming panel of the start-up scene: asks a player without a name for one. The server checks the name.
class UISetNamePanel : public engine::Behaviour {
public:
    // The panel of the loaded scenes, or null.
    static UISetNamePanel* Instance() { return instance; }

    // Set in the scene.
    engine::InputField* nameField = nullptr;
    engine::Text* errorLab = nullptr;
    engine::GameObject* rootPanel = nullptr;
    // An input-event object of the login scene; the game scene brings its own.
    engine::GameObject* eventObj = nullptr;
    engine::Button* confirmBtn = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void Show();
    void Hide();
    void ShowErrorTip(ptm::ESrvErrCode err);
    void OnClickSetName();

private:
    // When first shown, once the dictionary is in: every text gets the main font, and texts naming a
    // dictionary key get their text.
    void PrepareTexts();

    inline static UISetNamePanel* instance = nullptr;
    bool m_bTextsPrepared = false;
};

} // namespace rb
