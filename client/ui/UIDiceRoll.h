#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/anim/IAnimationEventReceiver.h"

namespace rb::engine {
class Animator;
class Image;
class Sprite;
} // namespace rb::engine

namespace rb {

// The picture of a rolling die (the HUD's and the casino's): a new face on each "NextFace" event of the
// animator on its object, and shown only while that animator runs, so a stopped die leaves no stale face.
class UIDiceRoll : public engine::Behaviour, public engine::IAnimationEventReceiver {
public:
    static constexpr const char* NextFaceEvent = "NextFace";

    // Set in the form.
    std::vector<std::shared_ptr<const engine::Sprite>> faces;

    void Awake() override;
    void LateUpdate() override;
    void OnAnimationEvent(const std::string& function) override;

private:
    engine::Image* m_Image = nullptr;
    engine::Animator* m_Animator = nullptr;
    int m_Face = 0;
};

} // namespace rb
