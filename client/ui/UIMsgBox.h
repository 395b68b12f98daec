#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"

namespace rb::engine {
class Button;
class GameObject;
class Text;
} // namespace rb::engine

namespace rb::framework {
class SoundComponent;
}

namespace rb {

// The single message box: one text, an OK button and an optional close button. Hidden when created; `root`
// is visible exactly while a box is shown.
class UIMsgBox : public engine::Behaviour {
public:
    struct Param {
        std::string Content;
        // True lets the box close, false keeps it open; absent counts as true.
        std::function<bool()> OkCallback;
        std::function<void()> CloseCallback;
    };

    // Told of every box shown, replaced and queued ones included (the executable's play log). Main thread.
    inline static std::function<void(const UIMsgBox& box)> ShowObserver;

    // The box on screen, or the last one shown.
    Param param;
    // The pending bankruptcy box, shown once the open box closes.
    std::optional<Param> brokenParam;

    // Set in the scene.
    engine::GameObject* root = nullptr;
    engine::Text* content = nullptr;
    engine::GameObject* closeBtn = nullptr;
    // The buttons whose clicks answer the box; the close button is looked for below closeBtn when not set.
    engine::Button* okBtn = nullptr;
    engine::Button* closeButton = nullptr;

    void Awake() override;

    // Replaces whatever box is open; the replaced box's callbacks are never called.
    void Show(Param param, bool bHideCloseBtn);
    void OnClickOkBtn();
    void OnClickClose();
    // A later call replaces an earlier pending box.
    void SetBrokenMsgBox(const std::string& content, std::function<bool()> callback);
    void CheckBrokenMsgBox();
    bool IsShow() const;
    // Whether the close button is offered with the box on screen.
    bool IsCloseBtnShown() const;

private:
    void Hide();
    void PlayClick(const framework::SoundComponent* soundBeforeCallback);
    void LocalizeLabels();

    // The box's fixed labels (the OK button's) authored as localisation keys. The box is built with the
    // start-up scene, before any dictionary is loaded, so the keys are kept and looked up at each show.
    std::vector<std::pair<engine::Text*, std::string>> m_LabelKeys;

    // For a box without a root (a box made in code): what the root's visibility would say.
    bool m_bShown = false;
    bool m_bCloseBtnShown = false;
    bool m_bWired = false;
};

} // namespace rb
