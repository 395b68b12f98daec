#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"

#include <vector>

namespace rb::engine {

struct Particle {
    glm::vec3 Position{0.0f};
    glm::vec3 Velocity{0.0f};
    float Age = 0.0f;
    float Lifetime = 1.0f;
    float Size = 1.0f;
    Color Tint{1.0f};
};

// Emits particles at a rate for a duration (again and again when looping), simulated on scaled time in its
// Update. Particles fly from the object's position along its up axis, spread in a cone, in world space.
// Playing lasts from Play until Stop, or for a non-looping system until its duration is over and its last
// particle has died. Play and Stop reach the systems among the object's children too, unless told not to.
class ParticleSystem : public Behaviour {
public:
    float Duration() const { return m_Duration; }
    void SetDuration(float seconds) { m_Duration = seconds; }
    bool Looping() const { return m_bLooping; }
    void SetLooping(bool looping) { m_bLooping = looping; }
    bool PlayOnAwake() const { return m_bPlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_bPlayOnAwake = play; }
    // Particles per second.
    float EmissionRate() const { return m_EmissionRate; }
    void SetEmissionRate(float rate) { m_EmissionRate = rate; }
    float StartLifetime() const { return m_StartLifetime; }
    void SetStartLifetime(float seconds) { m_StartLifetime = seconds; }
    float StartSpeed() const { return m_StartSpeed; }
    void SetStartSpeed(float speed) { m_StartSpeed = speed; }
    float StartSize() const { return m_StartSize; }
    void SetStartSize(float size) { m_StartSize = size; }
    Color StartColor() const { return m_StartColor; }
    void SetStartColor(const Color& color) { m_StartColor = color; }
    int MaxParticles() const { return m_MaxParticles; }
    void SetMaxParticles(int count) { m_MaxParticles = count; }

    void Play(bool withChildren = true);
    // Ends emission; living particles fly on and die unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return m_bPlaying; }
    bool IsEmitting() const { return m_bEmitting; }
    // Playing or with living particles.
    bool IsAlive() const { return m_bPlaying || !m_Particles.empty(); }
    // Seconds into the current cycle of the duration.
    float Time() const { return m_Time; }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }
    const std::vector<Particle>& Particles() const { return m_Particles; }

    // Advances the simulation by `seconds`; Update calls it with the frame's scaled delta.
    void Simulate(float seconds);

    // Plays on awake (before the first Update, so code that adds the system can still configure it).
    void Start() override;
    void Update() override;

    // Every system to draw now (enabled, on an active object, alive).
    static std::vector<ParticleSystem*> Live();

private:
    friend void RegisterRenderComponents();
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void Emit();

    float m_Duration = 5.0f;
    bool m_bLooping = true;
    bool m_bPlayOnAwake = true;
    float m_EmissionRate = 10.0f;
    float m_StartLifetime = 5.0f;
    float m_StartSpeed = 5.0f;
    float m_StartSize = 1.0f;
    Color m_StartColor{1.0f};
    int m_MaxParticles = 1000;

    bool m_bPlaying = false;
    bool m_bEmitting = false;
    float m_Time = 0.0f;
    // Emitting seconds since Play and the particles they owed, so the count does not drift with rounding.
    double m_EmitTime = 0.0;
    long long m_EmitCount = 0;
    unsigned m_Emitted = 0;
    std::vector<Particle> m_Particles;
};

} // namespace rb::engine
