#pragma once

#include "server/Clock.h"
#include "server/DevServer.h"

#include <memory>

namespace rb::test {

// Settings of a development server for a test: on 127.0.0.1, on ports the server picks free, so that tests
// run side by side; the rest as shipped, for the test to change.
server::ServerSettings LoopbackServerSettings();

// A development server started in this process, on the clock given (else the system's). When it does not start
// the test fails with the server's reason, and the server returned is not Running().
std::unique_ptr<server::DevServer> StartInProcessServer(const server::ServerSettings& settings,
                                                        std::shared_ptr<const server::IClock> clock = nullptr);

} // namespace rb::test
