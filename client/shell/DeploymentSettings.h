#pragma once

#include <string>

namespace rb {

// Values that differ per deployment and must not be built into the program (tokens, passwords, service ids).
// A value comes from, in order: Set (the command line, tests), the environment variable "RINGBOARD_" + name,
// the caller's default.
class DeploymentSettings {
public:
    static std::string Get(const std::string& name, const std::string& defaultValue);
    static void Set(const std::string& name, const std::string& value);
    static void Clear();
};

} // namespace rb
