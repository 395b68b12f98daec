/*
 * Runs a shell command through a pipe, gathers its merged output and turns the wait status into an
 * exit code; the windowed variant only prefixes the same call.
 */
#include "CommandRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>

namespace rb::test {

Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    // No sound hardware on a test machine; SDL's dummy driver keeps the mixer's timing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("SDL_AUDIODRIVER=dummy " + command + " 2>&1").c_str(), "r"),
                                               &pclose);
    if (!pipe) {
        return outcome;
    }
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) {
        outcome.Output += buffer.data();
    }
    // release() hands the stream over, so the deleter does not close it twice; a shell that did
    // not exit normally yields -1.
    const int status = pclose(pipe.release());
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

Outcome RunInWindow(const std::string& command) {
    return RunCommand("SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 xvfb-run -a -s "
                      "'-screen 0 1280x1280x24' " +
                      command);
}

} // namespace rb::test
