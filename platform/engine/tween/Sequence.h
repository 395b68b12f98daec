#pragma once

#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace rb::engine {

// A timeline of tweens, waits and calls, itself a tween (loops, kill, completion). Items appended run one
// after another; a tween handed to a sequence is driven only by it from then on.
//
//   Sequence& s = Tweens::NewSequence();
//   s.Append(Tweens::Move(coin, target, 0.3f)).AppendInterval(0.1f).AppendCallback([] { ... });
class Sequence final : public Tween {
public:
    Sequence();

    // At the end of the timeline (after the tween's own delay).
    Sequence& Append(Tween& tween);
    // Alongside the item appended last.
    Sequence& Join(Tween& tween);
    Sequence& Insert(float at, Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback callback);
    Sequence& InsertCallback(float at, Callback callback);

private:
    struct Item {
        double At;
        std::shared_ptr<rb::engine::Tween> Nested;
        Callback Call;
        bool bDone = false;
    };

    void ApplyLoopTime(double seconds, bool reversed) override;
    void RestartLoop() override;
    Sequence& Add(double at, std::shared_ptr<Tween> tween, Callback call);

    std::vector<Item> m_Items;
    double m_LastStart = 0.0;
};

} // namespace rb::engine
