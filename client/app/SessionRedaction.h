#pragma once

#include <string_view>

#include "app/SessionRecord.h"

namespace rb {

// What stands in a recording for a secret (a login password, a session token, the debug token) and for what
// identifies the player to the login service (the login user identifier, the device identifier).
inline constexpr std::string_view RedactedSecret = "REDACTED";

// Replaces every secret a record holds by RedactedSecret, so that a recording can be handed to a developer:
// in gateway frames (both ways) each set string field whose name is a secret's or an identity's (IsSecretName,
// IsIdentityName), the message encoded again; in HTTP bodies that are JSON objects each set member whose key is
// one of those, at any depth, the
// body written again. A record without such a field or member keeps its bytes. The recorder applies it to what
// it writes and the replay to what the client sends, so the two still compare: the same record gives the same
// bytes, and a redacted record redacts to itself.
void RedactSecrets(SessionRecord& record);

} // namespace rb
