/*
 * Matches both words as substrings of a lower-cased copy, so "accessTokenId" counts.
 */
#include "net/SecretName.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rb {

bool IsSecretName(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for negative char values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos;
}

} // namespace rb
