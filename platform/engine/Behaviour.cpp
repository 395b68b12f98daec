/*
 * Forwards a behaviour's enabling, timers and next-frame calls to the World, passing itself as the
 * owner. The only state changed here is the enabled flag and the bits that mark unused per-frame
 * callbacks.
 */
#include "engine/Behaviour.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace rb::engine {

// Setting the same value does nothing; otherwise the new flag is in place before the world is
// told.
void Behaviour::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) {
        return;
    }
    m_bEnabled = enabled;
    World::Get().SyncComponent(*this);
}

void Behaviour::FixedUpdate() {
    m_EmptyCallbacks |= FixedUpdateBit;
}

void Behaviour::Update() {
    m_EmptyCallbacks |= UpdateBit;
}

void Behaviour::LateUpdate() {
    m_EmptyCallbacks |= LateUpdateBit;
}

// Answers from the recorded enable call, not from m_bEnabled, which can be true on an inactive
// object.
bool Behaviour::IsActiveAndEnabled() const {
    return m_bEnableCalled;
}

void Behaviour::Invoke(const std::string& name, float delay, std::function<void()> call) {
    World::Get().AddInvoke(this, name, delay, 0.0, false, std::move(call));
}

void Behaviour::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> call) {
    World::Get().AddInvoke(this, name, delay, rate, true, std::move(call));
}

void Behaviour::CancelInvoke() {
    // A null name stands for all names of this behaviour.
    World::Get().CancelInvoke(this, nullptr);
}

void Behaviour::CancelInvoke(const std::string& name) {
    World::Get().CancelInvoke(this, &name);
}

bool Behaviour::IsInvoking() const {
    return World::Get().IsInvoking(this, nullptr);
}

bool Behaviour::IsInvoking(const std::string& name) const {
    return World::Get().IsInvoking(this, &name);
}

void Behaviour::RunNextFrame(std::function<void()> call) {
    World::Get().AddNextFrame(this, std::move(call));
}

} // namespace rb::engine
