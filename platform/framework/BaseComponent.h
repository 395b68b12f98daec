#pragma once

#include <string>

#include "framework/FrameworkComponent.h"

namespace rb::framework {

// The framework's base component: the editor-resource-mode flag and editor language, the game speed, and
// the framework's own frame step. Its engine Update runs FrameworkRegistry::Update, so the framework updates
// inside the engine's Update phase; only the registered base component drives it, so an old scene's base
// that lingers until the end of a frame never doubles the step.
class BaseComponent : public FrameworkComponent {
public:
    BaseComponent() = default;
    ~BaseComponent() override = default;

    // Assets come straight from the asset folder; resource initialisation is skipped.
    bool m_EditorResourceMode = false;
    // A language name of the localisation language list; empty for none.
    std::string m_EditorLanguage;

    bool EditorResourceMode() const { return m_EditorResourceMode; }
    const std::string& EditorLanguage() const { return m_EditorLanguage; }

    float GameSpeed() const;
    void SetGameSpeed(float speed);
    void PauseGame() { SetGameSpeed(0.0f); }
    void ResumeGame() { SetGameSpeed(1.0f); }
    void ResetNormalGameSpeed() { SetGameSpeed(1.0f); }
    bool IsGamePaused() const { return GameSpeed() <= 0.0f; }

    // Every registered component's Shutdown (newest first), then the registry emptied. The components stay
    // on their objects until their scene goes.
    void ShutdownFramework();

    void Update() override;
    int UpdatePriority() const override { return -1000; }
};

} // namespace rb::framework
