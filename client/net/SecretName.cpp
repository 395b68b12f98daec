#include "net/SecretName.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace rb {

namespace {

std::string Lower(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

bool IsSecretName(std::string_view name) {
    const std::string lower = Lower(name);
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos;
}

bool IsIdentityName(std::string_view name) {
    const std::string lower = Lower(name);
    return lower == "user" || lower.find("userid") != std::string::npos || lower.find("deviceid") != std::string::npos;
}

} // namespace rb
