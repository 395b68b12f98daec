/*
 * Builds tweens out of closures and drives them from one shared list. A factory supplies a
 * starter, which reads the target's current value when the tween begins and returns the function
 * that applies each eased progress. Add gives the tween its key, ties it to the target's lifetime
 * where there is one, and puts it in the list. Update advances the listed tweens by the time
 * passed since their last step, then sweeps out the finished ones. The kill and query methods work
 * on that same list and skip tweens flagged as nested.
 */
#include "engine/tween/Tweens.h"

#include "engine/FxPhase.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rb::engine {

namespace {

// A tween whose start values are read by `start`, which answers how to apply a progress from them.
class FunctionTween final : public Tween {
public:
    using Apply = std::function<void(float)>;
    using Starter = std::function<Apply()>;

    FunctionTween(double duration, Starter start) : Tween(duration), m_Start(std::move(start)) {}

private:
    // The start value is read here and not in the factory call, so a change made to the target
    // between the two is taken into account.
    void Begin() override { m_Apply = m_Start(); }
    void ApplyProgress(float eased) override {
        // Inert's starter returns an empty function, and calling an empty std::function would
        // throw.
        if (m_Apply) {
            m_Apply(eased);
        }
    }

    Starter m_Start;
    Apply m_Apply;
};

// The list holds a share of each registered tween. The references handed out by the factories
// depend on it: they can dangle once Update or Clear drops the last share.
struct State {
    std::vector<std::shared_ptr<Tween>> Tweens;
    Ease Default = Ease::OutQuad;
};

State& GetState() {
    static State state;
    return state;
}

Tween& Add(std::shared_ptr<Tween> tween, const Tweens::Access& access) {
    FxPhase::Ensure();
    tween->SetTargetKey(access.Key);
    // A default weak_ptr already counts as expired, so the flag is what tells a target without a
    // lifetime to watch from one that has been deleted.
    if (access.bLinked) {
        tween->LinkTo(access.Life);
    }
    // Copied rather than moved, because the next line still dereferences `tween`.
    GetState().Tweens.push_back(tween);
    return *tween;
}

// For callers that have no accessors. A null `tracked` leaves the tween unlinked, as Value and
// NewSequence want.
Tween& Add(std::shared_ptr<Tween> tween, const void* key, const Object* tracked) {
    Tweens::Access access;
    access.Key = key;
    if (tracked != nullptr) {
        access.Life = tracked->LifeToken();
        access.bLinked = true;
    }
    return Add(std::move(tween), access);
}

// Keeps the caller's chain working on a refused call; the tween is already dead.
Tween& Inert(const char* what) {
    Log::Error(std::string("Tweens: ") + what + " on a null target");
    auto tween = std::make_shared<FunctionTween>(0.0, [] { return FunctionTween::Apply(); });
    tween->Kill();
    // Listed only so that the returned reference has an owner; the sweep in Update drops the
    // tween.
    GetState().Tweens.push_back(tween);
    return *tween;
}

// Common path of the transform tweens. The closure keeps a raw pointer, so `target` is passed to
// Add twice: once as the key and once as the object whose life token ends the tween.
Tween& TransformTween(const char* what, Transform* target, float duration,
                      std::function<FunctionTween::Apply(Transform*)> start) {
    if (target == nullptr) {
        return Inert(what);
    }
    return Add(std::make_shared<FunctionTween>(duration, [target, start] { return start(target); }), target, target);
}

Tween& MoveAxis(const char* what, Transform* target, int axis, float to, float duration) {
    return TransformTween(what, target, duration, [axis, to](Transform* t) {
        const float from = t->Position()[axis];
        return [t, axis, from, to](float e) {
            // Only this axis: other tweens may move the rest meanwhile.
            glm::vec3 position = t->Position();
            position[axis] = Maths::LerpUnclamped(from, to, e);
            t->SetPosition(position);
        };
    });
}

} // namespace

// Assigning a fresh state drops the list and the default ease together. Kill is not called on the
// dropped tweens.
void Tweens::Clear() {
    GetState() = State{};
}

// Writes all three axes on each step, so unlike the single-axis moves it overrides whatever else
// moves the transform meanwhile.
Tween& Tweens::Move(Transform* target, const glm::vec3& to, float duration) {
    return TransformTween("Move", target, duration, [to](Transform* t) {
        const glm::vec3 from = t->Position();
        // Progress is not clamped here: going from 0 to 10, an `e` of 1.1 gives 11, so an ease may
        // overshoot.
        return [t, from, to](float e) { t->SetPosition(from + (to - from) * e); };
    });
}

Tween& Tweens::MoveX(Transform* target, float to, float duration) {
    return MoveAxis("MoveX", target, 0, to, duration);
}

Tween& Tweens::MoveY(Transform* target, float to, float duration) {
    return MoveAxis("MoveY", target, 1, to, duration);
}

Tween& Tweens::MoveZ(Transform* target, float to, float duration) {
    return MoveAxis("MoveZ", target, 2, to, duration);
}

Tween& Tweens::LocalMove(Transform* target, const glm::vec3& to, float duration) {
    return TransformTween("LocalMove", target, duration, [to](Transform* t) {
        const glm::vec3 from = t->LocalPosition();
        return [t, from, to](float e) { t->SetLocalPosition(from + (to - from) * e); };
    });
}

Tween& Tweens::Scale(Transform* target, const glm::vec3& to, float duration) {
    return TransformTween("Scale", target, duration, [to](Transform* t) {
        const glm::vec3 from = t->LocalScale();
        return [t, from, to](float e) { t->SetLocalScale(from + (to - from) * e); };
    });
}

Tween& Tweens::Scale(Transform* target, float to, float duration) {
    return Scale(target, glm::vec3(to), duration);
}

Tween& Tweens::LocalRotate(Transform* target, const glm::vec3& eulerDegrees, float duration) {
    // The goal is converted once, up front; only the starting rotation waits for the tween to
    // begin.
    const glm::quat to = Maths::Euler(eulerDegrees);
    return TransformTween("LocalRotate", target, duration, [to](Transform* t) {
        const glm::quat from = t->LocalRotation();
        // glm::slerp negates one end when the two quaternions point apart, which gives the short
        // way: from no rotation to 270 degrees about one axis it turns back by 90.
        return [t, from, to](float e) { t->SetLocalRotation(glm::slerp(from, to, e)); };
    });
}

Tween& Tweens::ColorTween(Access access, const Color& to, float duration) {
    // ColorAccess sets the getter and the setter together, so testing one covers both.
    if (!access.GetColor) {
        return Inert("ColorTo");
    }
    auto tween = std::make_shared<FunctionTween>(duration, [access, to] {
        const Color from = access.GetColor();
        return [access, from, to](float e) { access.SetColor(from + (to - from) * e); };
    });
    return Add(tween, access);
}

Tween& Tweens::FadeTween(Access access, float alpha, float duration) {
    if (!access.GetColor) {
        return Inert("Fade");
    }
    auto tween = std::make_shared<FunctionTween>(duration, [access, alpha] {
        const float from = access.GetColor().a;
        return [access, from, alpha](float e) {
            // Read afresh on each step, so changes others make to red, green and blue during the
            // fade are kept. Only the starting alpha is remembered.
            Color color = access.GetColor();
            color.a = Maths::LerpUnclamped(from, alpha, e);
            access.SetColor(color);
        };
    });
    return Add(tween, access);
}

Tween& Tweens::CounterTween(Access access, long long from, long long to, float duration, bool separators) {
    if (!access.SetText) {
        return Inert("Counter");
    }
    auto tween = std::make_shared<FunctionTween>(duration, [access, from, to, separators] {
        return [access, from, to, separators](float e) {
            // Subtracted as doubles, since the difference of two far-apart long longs could
            // overflow.
            const double span = static_cast<double>(to) - static_cast<double>(from);
            // The end value is taken as it is, because a double cannot hold every long long:
            // 9007199254740993 would come out as 9007199254740992. Before that the value is
            // rounded, so 0 to 10 at 0.26 shows 3. An overshooting ease stays at `to`.
            const long long value = e >= 1.0f ? to : std::llround(static_cast<double>(from) + span * e);
            access.SetText(separators ? FormatThousands(value) : std::to_string(value));
        };
    });
    return Add(tween, access);
}

// No lifetime is linked here, so whatever `setter` captures has to outlive the tween. An empty
// setter gives a tween that runs its time without effect.
Tween& Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
    auto tween = std::make_shared<FunctionTween>(duration, [from, to, setter] {
        return [from, to, setter](float e) {
            if (setter) {
                setter(Maths::LerpUnclamped(from, to, e));
            }
        };
    });
    return Add(tween, nullptr, nullptr);
}

Sequence& Tweens::NewSequence() {
    auto sequence = std::make_shared<Sequence>();
    Add(sequence, nullptr, nullptr);
    return *sequence;
}

int Tweens::KillKey(const void* key, bool complete) {
    // Plain value tweens and new sequences carry a null key, so matching on null would kill
    // unrelated ones.
    if (key == nullptr) {
        return 0;
    }
    // Killing may run callbacks that make or kill tweens; work on a copy.
    auto tweens = GetState().Tweens;
    int count = 0;
    for (const auto& tween : tweens) {
        // Activity is tested as the loop reaches the tween, so one already killed by an earlier
        // callback is neither killed again nor counted.
        if (tween->Target() == key && tween->IsActive() && !tween->m_bNested) {
            tween->Kill(complete);
            ++count;
        }
    }
    return count;
}

int Tweens::KillAll(bool complete) {
    // A copy for the same reason as in KillKey. Tweens that callbacks make during the loop are not
    // in it and survive.
    auto tweens = GetState().Tweens;
    int count = 0;
    for (const auto& tween : tweens) {
        if (tween->IsActive() && !tween->m_bNested) {
            tween->Kill(complete);
            ++count;
        }
    }
    return count;
}

bool Tweens::IsTweeningKey(const void* key) {
    const auto& tweens = GetState().Tweens;
    return key != nullptr && std::any_of(tweens.begin(), tweens.end(), [key](const auto& tween) {
               // A tween whose target was deleted stays listed until the next sweep, hence the
               // TargetGone test.
               return tween->Target() == key && tween->IsActive() && !tween->m_bNested && !tween->TargetGone();
           });
}

int Tweens::ActiveCount() {
    const auto& tweens = GetState().Tweens;
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const auto& tween) {
        return tween->IsActive() && !tween->m_bNested && !tween->TargetGone();
    }));
}

Ease Tweens::DefaultEase() {
    return GetState().Default;
}

void Tweens::SetDefaultEase(Ease ease) {
    GetState().Default = ease;
}

std::string Tweens::FormatThousands(long long value) {
    // Unsigned, so the most negative value has a magnitude too.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the number of digits left is a multiple of three. For 1234567
        // that is at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The i > 0 test keeps 123
        // from becoming ,123.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

void Tweens::Update() {
    const World& world = World::Get();
    // Tweens made by callbacks during this pass start next time, from the time they were made.
    auto tweens = GetState().Tweens;
    for (const auto& tween : tweens) {
        // Factories list tweens as top-level. Once one is flagged as nested it is no longer
        // advanced from here, and the sweep below takes it off the list.
        if (tween->m_bNested || !tween->IsActive()) {
            continue;
        }
        // Every tween keeps its own time stamp, as it may follow either clock. Stamped at 2.0 with
        // the clock at 2.5, it advances by 0.5.
        const double now = tween->m_bUnscaled ? world.UnscaledTime : world.ScaledTime;
        const double delta = now - tween->m_WorldTime;
        tween->m_WorldTime = now;
        tween->Advance(delta);
    }
    // Sweeps the live list, not the copy, so tweens added by callbacks stay. The copy still holds
    // its shares, so the tweens in it are not destroyed before this function returns.
    std::erase_if(GetState().Tweens,
                  [](const auto& tween) { return tween->m_bNested || !tween->IsActive() || tween->TargetGone(); });
}

} // namespace rb::engine
