#pragma once

namespace rb {

// What AnimeComponent::Play is asked to show.
enum class EAniStatus {
    Idle = 1,
    Walk = 2,
    Frozen = 3,
    Dead = 4,
};

} // namespace rb
