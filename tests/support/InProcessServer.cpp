#include "InProcessServer.h"

#include <gtest/gtest.h>

namespace rb::test {

server::ServerSettings LoopbackServerSettings() {
    server::ServerSettings settings;
    settings.Host = "127.0.0.1";
    settings.LoginPort = 0;
    settings.GatewayPort = 0;
    return settings;
}

std::unique_ptr<server::DevServer> StartInProcessServer(const server::ServerSettings& settings,
                                                        std::shared_ptr<const server::IClock> clock) {
    auto server = std::make_unique<server::DevServer>(settings, std::move(clock));
    if (!server->Start()) {
        ADD_FAILURE() << "the development server did not start: " << server->Error();
    }
    return server;
}

} // namespace rb::test
