#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rb::engine {

// A component with an enabled flag and the per-frame callbacks. Within one phase behaviours are called in
// the order they were created.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), m_bEnabled(other.m_bEnabled) {}
    Behaviour& operator=(const Behaviour&) { return *this; }
    ~Behaviour() override = default;

    bool Enabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    virtual void OnEnable() {}
    // Once, before the first FixedUpdate/Update after the behaviour became active and enabled.
    virtual void Start() {}
    // The base versions of the three per-frame callbacks tell the world, when first called, that this
    // behaviour has none, and the world stops calling it in that phase (most behaviours have one or none of
    // them). So an override never calls the base version.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}

    // Named calls on scaled time, run in the timers phase while this behaviour exists (disabling it does not
    // stop them; destroying it does). A repeating call with rate 0 runs every frame.
    void Invoke(const std::string& name, float delay, std::function<void()> call);
    void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> call);
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& name) const;

    // Runs `call` in the next frame, after its Start and fixed steps and before its Update, unless this
    // behaviour is deleted first. A call queued between frames runs in the coming one.
    void RunNextFrame(std::function<void()> call);

private:
    friend class World;
    enum CallbackBit : std::uint8_t { FixedUpdateBit = 1, UpdateBit = 2, LateUpdateBit = 4 };
    bool m_bEnabled = true;
    bool m_bEnableCalled = false;
    bool m_bStarted = false;
    // Taken out of the world's lists; it is deleted at the end of this destroy step.
    bool m_bUnregistered = false;
    // The callbacks found to be the base's empty ones.
    std::uint8_t m_EmptyCallbacks = 0;
};

} // namespace rb::engine
