#pragma once

#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace rb::engine {

class Sequence;
class Tweens;

enum class LoopType {
    Restart, // each loop starts again from the start values
    Yoyo,    // every second loop runs backwards
};

// One running animation of a value over time, made by Tweens (Tweens::Move, Tweens::Fade, ...). Settings
// chain: Tweens::Fade(text, 0, 2).SetEase(Ease::InCubic).OnComplete(...). The engine owns the tween; keep
// Share() to hold on to it past the call. Start values are read when the tween starts (after its delay), so
// a tween queued behind another in a sequence starts from where the first one left off.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // Plays `loops` times in all; -1 repeats until killed.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // What Tweens::Kill(target) finds this tween by; the animated object by default.
    template <class T>
    Tween& SetTarget(const T* target) {
        return SetTargetKey(KeyOf(target));
    }
    Tween& SetTargetKey(const void* key);
    // Runs on unscaled time (pause menus while the game's time scale is 0).
    Tween& SetIgnoreTimeScale(bool ignore);
    Tween& OnStart(Callback callback);
    // After every applied step.
    Tween& OnUpdate(Callback callback);
    // At the end of each loop.
    Tween& OnStepComplete(Callback callback);
    Tween& OnComplete(Callback callback);
    // When killed before completing.
    Tween& OnKill(Callback callback);
    // Ends the tween silently once `life` expires (an engine object's LifeToken). Tweens made on engine
    // objects are linked to them already.
    Tween& LinkTo(std::weak_ptr<const void> life);

    // Stops the tween where it is; with `complete` it jumps to the end first and calls OnComplete.
    void Kill(bool complete = false);
    // Jumps to the end value (of the last loop) and completes; forever-looping tweens end their current loop.
    void Complete();
    void Pause() { m_bPaused = true; }
    void Play() { m_bPaused = false; }

    // Neither killed nor complete.
    bool IsActive() const { return !m_bKilled && !m_bComplete; }
    bool IsComplete() const { return m_bComplete; }
    bool IsPlaying() const { return IsActive() && !m_bPaused; }
    // One loop's length (for a sequence, its timeline).
    float Duration() const { return static_cast<float>(m_Duration); }
    float Delay() const { return static_cast<float>(m_Delay); }
    Ease GetEase() const { return m_Ease; }
    int Loops() const { return m_Loops; }
    int CompletedLoops() const { return m_Loop; }
    // Seconds since the tween was made, its delay included.
    float Elapsed() const { return static_cast<float>(m_Time); }
    const void* Target() const { return m_Target; }
    std::shared_ptr<Tween> Share() { return shared_from_this(); }

    // The identity Tweens::Kill compares: the address of the whole object, whichever base it is seen through.
    template <class T>
    static const void* KeyOf(const T* target) {
        if constexpr (std::is_polymorphic_v<T>) {
            return target != nullptr ? dynamic_cast<const void*>(target) : nullptr;
        } else {
            return target;
        }
    }

protected:
    explicit Tween(double duration);

    // Once, as the tween first starts: reads the start values.
    virtual void Begin() {}
    // Places the tween `seconds` into a loop (0..Duration), running backwards for a yoyo's return.
    virtual void ApplyLoopTime(double seconds, bool reversed);
    // Sets the value for an eased progress (0 = start, 1 = end).
    virtual void ApplyProgress(float eased) { (void)eased; }
    // A new loop starts over (sequences rewind their items).
    virtual void RestartLoop() {}

    double m_Duration;

private:
    friend class Sequence;
    friend class Tweens;

    bool TargetGone() const;
    // Moves the tween's own time forward; false once it is done (killed, complete or its target gone).
    bool Advance(double delta);
    // Back to time 0 for a sequence that loops; start values already read are kept.
    void Rewind();
    void Finish();

    double m_Delay = 0.0;
    double m_Time = 0.0;
    double m_WorldTime = 0.0;
    Ease m_Ease;
    int m_Loops = 1;
    int m_Loop = 0;
    LoopType m_LoopType = LoopType::Restart;
    const void* m_Target = nullptr;
    std::weak_ptr<const void> m_Life;
    bool m_bTracksLife = false;
    bool m_bStarted = false;
    bool m_bComplete = false;
    bool m_bKilled = false;
    bool m_bPaused = false;
    bool m_bUnscaled = false;
    bool m_bNested = false;
    Callback m_OnStart;
    Callback m_OnUpdate;
    Callback m_OnStepComplete;
    Callback m_OnComplete;
    Callback m_OnKill;
};

} // namespace rb::engine
