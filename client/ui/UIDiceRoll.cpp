/*
 * Swaps a die's picture on animation events and ties its visibility to the animator being enabled.
 */
#include "ui/UIDiceRoll.h"

#include <random>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"

namespace rb {

void UIDiceRoll::Awake() {
    m_Image = GetComponent<engine::Image>();
    m_Animator = GetComponent<engine::Animator>();
    if (m_Image == nullptr || m_Animator == nullptr) {
        engine::Log::Error("UIDiceRoll: no image or animator on " + Name());
    }
}

void UIDiceRoll::LateUpdate() {
    if (m_Image != nullptr) {
        m_Image->SetEnabled(m_Animator != nullptr && m_Animator->Enabled());
    }
}

void UIDiceRoll::OnAnimationEvent(const std::string& function) {
    // One face leaves no different face to go to, and the random range below would run from 1 to
    // 0.
    if (function != NextFaceEvent || m_Image == nullptr || faces.size() < 2) {
        return;
    }
    static std::mt19937 generator{std::random_device{}()};
    // Never the same face twice running, so every event reads as a tumble.
    const int step = std::uniform_int_distribution<int>(1, static_cast<int>(faces.size()) - 1)(generator);
    // The step is at least 1 and below the face count, so it can't land on the same face: of six,
    // face 4 plus step 3 is 7, which wraps to 1.
    m_Face = (m_Face + step) % static_cast<int>(faces.size());
    m_Image->SetSprite(faces[m_Face]);
}

} // namespace rb
