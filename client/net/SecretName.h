#pragma once

#include <string_view>

namespace rb {

// Whether a protocol field or a JSON member of that name holds a secret (a password, a session or debug token):
// its name holds "token" or "password", in any case. What shows or keeps messages for a developer (the protocol
// inspector, a session recording) hides such values.
bool IsSecretName(std::string_view name);

// Whether a field or member of that name identifies the player to the login service: the login user identifier
// ("User") and the device identifier it is made from (a name holding "userid" or "deviceid"), in any case. With
// the login password every client ships, they are as good as a password.
bool IsIdentityName(std::string_view name);

} // namespace rb
