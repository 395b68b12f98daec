/*
 * Runs a system's particles on the CPU: Play opens emission, and each Simulate step moves and ages
 * the living, removes the dead, then emits what the rate owes. Two flags carry the state: emission
 * can end while the system still counts as playing until its last particle dies. Play, Stop and
 * Clear go through Targets to reach a whole group.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/GameObject.h"
#include "engine/LiveComponents.h"
#include "engine/Time.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace rb::engine {

namespace {

// Half-angle of the emission cone, in radians.
constexpr float kSpread = 0.4f;

// A repeatable scatter per particle number, so runs (and tests) are deterministic.
float Hash01(unsigned n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // Keeps 24 bits, which a float holds exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(n & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

} // namespace

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren || GetGameObject() == nullptr) {
        return {this};
    }
    return GetGameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren)) {
        // A system that is already playing keeps its clocks. m_Emitted is never reset, so a replay
        // continues the scatter instead of repeating it.
        if (!system->m_bPlaying) {
            system->m_Time = 0.0f;
            system->m_EmitTime = 0.0;
            system->m_EmitCount = 0;
        }
        system->m_bPlaying = true;
        system->m_bEmitting = true;
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    for (ParticleSystem* system : Targets(withChildren)) {
        system->m_bPlaying = false;
        system->m_bEmitting = false;
        if (clear) {
            system->m_Particles.clear();
        }
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren)) {
        system->m_Particles.clear();
    }
}

void ParticleSystem::Emit() {
    // A particle refused here is lost, not postponed, because Simulate counts it as emitted
    // anyway.
    if (static_cast<int>(m_Particles.size()) >= m_MaxParticles) {
        return;
    }
    const Transform* transform = GetTransform();
    const unsigned n = m_Emitted++;
    // Each particle draws two neighbouring hash inputs, one for the turn around the up axis and
    // one for the tilt away from it.
    const float angle = Hash01(n * 2u) * 2.0f * Maths::Pi;
    const float tilt = Hash01(n * 2u + 1u) * kSpread;
    const glm::vec3 local(std::sin(tilt) * std::cos(angle), std::cos(tilt), std::sin(tilt) * std::sin(angle));
    Particle particle;
    particle.Position = transform != nullptr ? transform->Position() : glm::vec3(0.0f);
    particle.Velocity = (transform != nullptr ? transform->TransformDirection(local) : local) * m_StartSpeed;
    particle.Lifetime = m_StartLifetime;
    particle.Size = m_StartSize;
    particle.Tint = m_StartColor;
    m_Particles.push_back(particle);
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0.0f) {
        return;
    }
    for (auto& particle : m_Particles) {
        particle.Age += seconds;
        particle.Position += particle.Velocity * seconds;
    }
    // Removing the dead before emitting frees their places under m_MaxParticles for this step's
    // births.
    std::erase_if(m_Particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

    if (!m_bEmitting) {
        if (m_bPlaying && m_Particles.empty()) {
            m_bPlaying = false;
        }
        return;
    }
    // Emission stops at the end of a non-looping duration; particles born inside the step age from birth.
    float emitting = seconds;
    if (!m_bLooping && m_Time + seconds >= m_Duration - 1e-5f) {
        // Only the part of the step inside the duration emits: at 4.9 of 5 seconds, a 0.25 step
        // emits for 0.1.
        emitting = std::max(0.0f, m_Duration - m_Time);
        m_bEmitting = false;
    }
    m_Time += seconds;
    if (m_bLooping && m_Duration > 0.0f) {
        m_Time = std::fmod(m_Time, m_Duration);
    } else if (!m_bLooping) {
        m_Time = std::min(m_Time, m_Duration);
    }
    m_EmitTime += emitting;
    // Owed is a running total: at 10 per second, 0.25 emitting seconds owe 2 and 0.5 owe 5, so the
    // second step emits 3. The small addend keeps a product just under a whole number from losing
    // a particle.
    const auto owed = static_cast<long long>(std::floor(m_EmitTime * std::max(0.0f, m_EmissionRate) + 1e-4));
    for (; m_EmitCount < owed; ++m_EmitCount) {
        Emit();
    }
    if (!m_bEmitting && m_Particles.empty()) {
        m_bPlaying = false;
    }
}

void ParticleSystem::Start() {
    if (m_bPlayOnAwake) {
        Play(false);
    }
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

std::vector<ParticleSystem*> ParticleSystem::Live() {
    auto systems = LiveComponents<ParticleSystem>();
    std::erase_if(systems, [](const ParticleSystem* s) { return !s->IsAlive(); });
    return systems;
}

} // namespace rb::engine
