#pragma once

#include "world/PawnEntity.h"

namespace rb {

// The logic of entities of type "AIAgent": a pawn like any other.
class AIEntity : public PawnEntity {};

} // namespace rb
