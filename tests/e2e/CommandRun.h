#pragma once

#include <string>

namespace rb::test {

struct Outcome {
    int Status = -1;
    std::string Output;
};

// Runs a shell command line built from fixed test arguments, standard error folded into the output.
Outcome RunCommand(const std::string& command);
// The same in a real X window (Xvfb), on the software renderer: Xvfb's GL is a slow software one anyway, and
// this way the picture is the one the headless runs draw.
Outcome RunInWindow(const std::string& command);

} // namespace rb::test
