#pragma once

#include <string>

namespace rb::test {

struct Outcome {
    int Status = -1;
    std::string Output;
};

// Runs a shell command line built from fixed test arguments, standard error folded into the output.
Outcome RunCommand(const std::string& command);

} // namespace rb::test
