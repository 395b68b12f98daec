/*
 * Looks a setting up in an in-memory map, then in the environment, then falls back to the caller's
 * default.
 */
#include "shell/DeploymentSettings.h"

#include <cstdlib>
#include <map>

namespace rb {

namespace {

std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;
    return values;
}

} // namespace

std::string DeploymentSettings::Get(const std::string& name, const std::string& defaultValue) {
    // Presence decides, not content: a value set to "" still hides the environment variable.
    if (const auto it = Values().find(name); it != Values().end()) {
        return it->second;
    }
    if (const char* value = std::getenv(("RINGBOARD_" + name).c_str())) {
        return value;
    }
    return defaultValue;
}

bool DeploymentSettings::IsOn(const std::string& name) {
    const std::string value = Get(name, "");
    return value == "1" || value == "true";
}

void DeploymentSettings::Set(const std::string& name, const std::string& value) {
    Values()[name] = value;
}

// Environment variables hidden by Set show through again.
void DeploymentSettings::Clear() {
    Values().clear();
}

} // namespace rb
