#pragma once

namespace rb {

// The work animations a model may author.
enum class EAni {
    None = 0,
    Cutting = 1,
    Dig = 2,
    Fishing = 3,
};

} // namespace rb
