#include "ui/UIStopCountdown.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace rb {

void UIStopCountdown::Awake() {
    instance = this;
    GetGameObject()->SetActive(false);
}

void UIStopCountdown::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void UIStopCountdown::Begin(long long seconds) {
    // Seconds beyond a day are no stop a node makes; they would only fill the label.
    m_Left = std::clamp(seconds, 0LL, 86400LL);
    m_bHolding = true;
    GetGameObject()->SetActive(true);
    ShowLeft();
    CancelInvoke(TickTimer);
    if (m_Left > 0) {
        InvokeRepeating(TickTimer, 1.0f, 1.0f, [this] { Tick(); });
    }
}

void UIStopCountdown::End() {
    CancelInvoke(TickTimer);
    m_bHolding = false;
    m_Left = 0;
    GetGameObject()->SetActive(false);
}

void UIStopCountdown::Tick() {
    m_Left = std::max(0LL, m_Left - 1);
    if (m_Left == 0) {
        // The clocks of client and server differ; the cover waits for the server's word.
        CancelInvoke(TickTimer);
    }
    ShowLeft();
}

void UIStopCountdown::ShowLeft() {
    if (secondsLab != nullptr) {
        secondsLab->SetText(m_Left > 0 ? std::to_string(m_Left) : std::string(WaitMark));
    }
}

} // namespace rb
