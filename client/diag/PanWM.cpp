/*
 * Keeps a resting rotation from Start and, in each Update, eases a lean toward the pointer's
 * offset from the screen centre. The lean and the shake are applied to that resting rotation, not
 * to the current one, so they never add up from frame to frame.
 */
#include "diag/PanWM.h"

#include <algorithm>
#include <cmath>

#include "engine/Maths.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"

namespace rb {

void PanWM::Start() {
    mTrans = GetTransform();
    mStart = mTrans->LocalRotation();
}

void PanWM::Update() {
    if (mTrans == nullptr) {
        return;
    }
    const float dt = engine::Time::DeltaTime();
    t += shake_speed * dt;
    shake = {std::sin(5.0f * t) * shake_value, std::sin(3.0f * t) * shake_value};
    range = std::max(range, 0.1f);
    const glm::vec3 pointer = engine::Input::MousePosition();
    const float halfWidth = static_cast<float>(engine::Screen::Width()) / 2.0f;
    const float halfHeight = static_cast<float>(engine::Screen::Height()) / 2.0f;
    const float x = halfWidth > 0.0f ? std::clamp((pointer.x - halfWidth) / halfWidth / range, -1.0f, 1.0f) : 0.0f;
    const float y = halfHeight > 0.0f ? std::clamp((pointer.y - halfHeight) / halfHeight / range, -1.0f, 1.0f) : 0.0f;
    // A frame of 0.02 s closes 10% of the remaining gap; the clamp keeps a frame longer than 0.2 s
    // from overshooting the target.
    mRot += engine::Maths::Clamp01(5.0f * dt) * (glm::vec2(x, y) - mRot);
    const glm::quat leaned =
        mStart * engine::Maths::Euler(shake.y - mRot.y * degrees.y, shake.x + mRot.x * degrees.x, 0.0f);
    glm::vec3 angles = engine::Maths::ToEuler(leaned);
    angles.z = 0.0f;
    mTrans->SetLocalEulerAngles(angles);
}

} // namespace rb
