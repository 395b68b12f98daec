#pragma once

#include <string_view>

namespace rb {

// Whether a protocol field or a JSON member of that name holds a secret (a password, a session or debug token):
// its name holds "token" or "password", in any case. What shows or keeps messages for a developer (the protocol
// inspector, a session recording) hides such values.
bool IsSecretName(std::string_view name);

} // namespace rb
