#pragma once

#include "engine/Behaviour.h"

namespace rb::engine {
class Text;
}

namespace rb {

// The cover over the die while a forced stop holds the pawn: the seconds the stop lasts, counting down, then a
// wait mark until the server says the stop is over. Only the server ends it, so the die never looks free
// before it is.
class UIStopCountdown : public engine::Behaviour {
public:
    static constexpr const char* TickTimer = "StopTick";
    static constexpr const char* WaitMark = "…";

    // The cover of the loaded HUD, or null.
    static UIStopCountdown* Instance() { return instance; }

    // Set in the form: the figure of the seconds left.
    engine::Text* secondsLab = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // The stop began and lasts `seconds` by the node's rule.
    void Begin(long long seconds);
    // The server released the pawn.
    void End();
    bool Holding() const { return m_bHolding; }
    long long SecondsLeft() const { return m_Left; }

private:
    void Tick();
    void ShowLeft();

    inline static UIStopCountdown* instance = nullptr;
    long long m_Left = 0;
    bool m_bHolding = false;
};

} // namespace rb
