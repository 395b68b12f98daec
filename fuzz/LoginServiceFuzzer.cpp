// Request bodies of the login service: the first byte picks "/srvinfo" or "/login", the rest is the body.
// Whatever arrives, the answer is a JSON object with the fields the client reads, and a token only with 200.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzLog.h"
#include "FuzzServer.h"
#include "server/game/GameState.h"
#include "server/gateway/LoginService.h"
#include "server/gateway/TokenStore.h"
#include "server/store/Storage.h"

namespace {

// The last three are pointers because they can only be built once Storage is open and Settings is
// filled.
struct World {
    rb::server::ServerSettings Settings;
    rb::server::Storage Storage;
    rb::server::ManualClock Clock;
    rb::fuzz::DiscardSink Sink;
    std::mutex Mutex;
    std::unique_ptr<rb::server::GameState> Game;
    std::unique_ptr<rb::server::TokenStore> Tokens;
    std::unique_ptr<rb::server::LoginService> Login;
};

// Built on the first call and never deleted, so one world serves the whole run: state that one
// input leaves behind is there for the next.
World& TheWorld() {
    static World* world = [] {
        auto* w = new World;
        std::string error;
        if (!w->Storage.Open(":memory:", error)) {
            std::abort();
        }
        // Set before the game and the login service are constructed from Settings.
        w->Settings.Versions = {"1.0.0"};
        w->Game = std::make_unique<rb::server::GameState>(w->Settings, rb::fuzz::ShippedBoard(), w->Storage, w->Clock,
                                                          w->Sink);
        w->Game->AddAiPlayers(1);
        w->Tokens = std::make_unique<rb::server::TokenStore>(w->Clock, w->Settings.TokenLifetimeMs);
        w->Login = std::make_unique<rb::server::LoginService>(w->Settings, *w->Game, w->Mutex, *w->Tokens);
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    // Builds the world now, so a setup failure aborts before any input is run.
    TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    World& w = TheWorld();
    // The size check above keeps size - 1 from wrapping; a single byte gives an empty body.
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string reply;
    const bool login = data[0] & 1;
    const int status = login ? w.Login->Login(body, reply) : w.Login->SrvInfo(body, reply);
    // With exceptions turned off, a malformed reply parses to a discarded value, which is no
    // object and so aborts below.
    const auto answer = nlohmann::json::parse(reply, nullptr, false);
    if (!answer.is_object() || status < 200 || status > 599) {
        std::abort();
    }
    if (login) {
        const bool issued = answer.value("Token", std::string()).size() > 0;
        // Checked both ways: status 200 with Result 0 but an empty Token aborts, and so does a
        // Token beside Result 3. A missing Result reads as -1, a refusal.
        if (issued != (status == 200 && answer.value("Result", -1) == 0)) {
            std::abort();
        }
    }
    return 0;
}
