#pragma once

#include <string>

namespace rb {

// Values that differ per deployment and must not be built into the program (tokens, passwords, service ids).
// A value comes from, in order: Set (the command line, tests), the environment variable "RINGBOARD_" + name,
// the caller's default.
class DeploymentSettings {
public:
    static std::string Get(const std::string& name, const std::string& defaultValue);
    // A switch: on when set to "1" or "true", off unless set.
    static bool IsOn(const std::string& name);
    static void Set(const std::string& name, const std::string& value);
    static void Clear();
};

} // namespace rb
