#pragma once

#include "engine/Maths.h"
#include "engine/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace rb::engine {

class Transform;

// Makes and runs tweens. They advance in the frame's timers-and-tweens step on scaled time (unless set
// otherwise) and are all dropped by Engine::Reset. Each tween is keyed by the object it animates, so
// Kill(transform) or Kill(text) stops what runs on it. A null target logs an error and gives an inert tween.
// Colour tweens take anything with GetColor/SetColor (IColorTarget, UI graphics, materials), counters
// anything with SetText (ITextTarget, UI texts); on engine objects they end silently once it is deleted.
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
    template <class T>
    static Tween& ColorTo(T* target, const Color& to, float duration) {
        return ColorTween(ColorAccess(target), to, duration);
    }
    // Alpha only; red, green and blue stay as they are during the fade.
    template <class T>
    static Tween& Fade(T* target, float alpha, float duration) {
        return FadeTween(ColorAccess(target), alpha, duration);
    }
    // Whole numbers counted from `from` to `to` into the label's text ("1,234,567" with separators).
    template <class T>
    static Tween& Counter(T* target, long long from, long long to, float duration, bool thousandsSeparators = true) {
        Access access = Link(target);
        if (target != nullptr) {
            access.SetText = [target](std::string text) { target->SetText(std::move(text)); };
        }
        return CounterTween(std::move(access), from, to, duration, thousandsSeparators);
    }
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

    // The ease of new tweens that set none (back to out-quadratic on Engine::Reset).
    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);

    // "1,234,567"; "-1,234" for negatives.
    static std::string FormatThousands(long long value);

    // Advances every tween to the world's current time (the frame loop calls it).
    static void Update();
    // Drops every running tween and restores the default ease (Engine::Reset).
    static void Clear();

    // How a colour or text tween reaches its target; empty functions for a null target.
    struct Access {
        std::function<Color()> GetColor;
        std::function<void(const Color&)> SetColor;
        std::function<void(std::string)> SetText;
        const void* Key = nullptr;
        std::weak_ptr<const void> Life;
        bool bLinked = false;
    };

private:
    template <class T>
    static Access Link(T* target) {
        Access access;
        access.Key = Tween::KeyOf(target);
        if (target == nullptr) {
            return access;
        }
        if constexpr (std::is_base_of_v<Object, T>) {
            access.Life = target->LifeToken();
            access.bLinked = true;
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (const auto* object = dynamic_cast<const Object*>(target)) {
                access.Life = object->LifeToken();
                access.bLinked = true;
            }
        }
        return access;
    }
    template <class T>
    static Access ColorAccess(T* target) {
        Access access = Link(target);
        if (target != nullptr) {
            access.GetColor = [target] { return Color(target->GetColor()); };
            access.SetColor = [target](const Color& color) { target->SetColor(color); };
        }
        return access;
    }
    static Tween& ColorTween(Access access, const Color& to, float duration);
    static Tween& FadeTween(Access access, float alpha, float duration);
    static Tween& CounterTween(Access access, long long from, long long to, float duration, bool separators);
};

} // namespace rb::engine
