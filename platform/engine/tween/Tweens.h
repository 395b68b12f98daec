#pragma once

#include "engine/Maths.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>

namespace rb::engine {

class IColorTarget;
class ITextTarget;
class Transform;

// Makes and runs tweens. They advance in the frame's timers-and-tweens step on scaled time (unless set
// otherwise) and are all dropped by Engine::Reset. Each tween is keyed by the object it animates, so
// Kill(transform) or Kill(text) stops what runs on it. A null target logs an error and gives an inert tween.
class Tweens {
public:
    // World position; one axis only with MoveX/Y/Z.
    static Tween& Move(Transform* target, const glm::vec3& to, float duration);
    static Tween& MoveX(Transform* target, float to, float duration);
    static Tween& MoveY(Transform* target, float to, float duration);
    static Tween& MoveZ(Transform* target, float to, float duration);
    static Tween& LocalMove(Transform* target, const glm::vec3& to, float duration);
    // Local scale.
    static Tween& Scale(Transform* target, const glm::vec3& to, float duration);
    static Tween& Scale(Transform* target, float to, float duration);
    // Local rotation to Euler degrees, the short way round.
    static Tween& LocalRotate(Transform* target, const glm::vec3& eulerDegrees, float duration);
    static Tween& ColorTo(IColorTarget* target, const Color& to, float duration);
    // Alpha only; red, green and blue stay as they are during the fade.
    static Tween& Fade(IColorTarget* target, float alpha, float duration);
    // Whole numbers counted from `from` to `to` into the label's text ("1,234,567" with separators).
    static Tween& Counter(ITextTarget* target, long long from, long long to, float duration,
                          bool thousandsSeparators = true);
    // Any float; `setter` gets each value. Keyed by nothing unless SetTarget is called.
    static Tween& Value(float from, float to, float duration, std::function<void(float)> setter);
    static Sequence& NewSequence();

    // Kills every top-level tween and sequence keyed by `target`; answers how many.
    template <class T>
    static int Kill(const T* target, bool complete = false) {
        return KillKey(Tween::KeyOf(target), complete);
    }
    static int KillKey(const void* key, bool complete = false);
    static int KillAll(bool complete = false);
    template <class T>
    static bool IsTweening(const T* target) {
        return IsTweeningKey(Tween::KeyOf(target));
    }
    static bool IsTweeningKey(const void* key);
    // Top-level tweens and sequences still running.
    static int ActiveCount();

    // The ease of new tweens that set none.
    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);

    // "1,234,567"; "-1,234" for negatives.
    static std::string FormatThousands(long long value);

    // Advances every tween to the world's current time (the frame loop calls it).
    static void Update();
};

} // namespace rb::engine
