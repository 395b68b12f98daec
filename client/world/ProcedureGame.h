#pragma once

#include "shell/ProcedureBase.h"

namespace rb {

// The game: entered from the login once the lobby is ready and the player has a name.
class ProcedureGame : public ProcedureBase {};

} // namespace rb
