#pragma once

#include <optional>
#include <string>

namespace rb::engine {

// Text resources by name: Assets/Resources/<name> under the asset root, the name as it is or with ".txt",
// ".json" or ".bytes" added.
class Resources {
public:
    // The file's text, or nothing (logged) when it is missing or the name leaves the folder.
    static std::optional<std::string> LoadText(const std::string& name);
    // Tests supply a resource's text without touching the files.
    static void SetOverride(const std::string& name, const std::string& text);
    static void ClearOverrides();
};

} // namespace rb::engine
