#pragma once

#include <filesystem>
#include <string>

namespace rb::test {

// The whole file as text; empty when it cannot be read, which the caller's expectations then show.
std::string ReadTextFile(const std::filesystem::path& path);

} // namespace rb::test
