#pragma once

namespace rb {

// A further part of an effect that ParticleEffect::Play sets off; an effect object may carry one.
class ISubParticle {
public:
    virtual ~ISubParticle() = default;
    virtual void Trigger() = 0;
};

} // namespace rb
