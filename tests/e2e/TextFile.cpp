/*
 * Reads a file into memory through a string stream and returns its contents.
 */
#include "TextFile.h"

#include <fstream>
#include <sstream>

namespace rb::test {

std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace rb::test
