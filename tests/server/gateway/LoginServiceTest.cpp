#include "ServerFixture.h"

namespace rb::server::test {
namespace {

using LoginService = ServerFixture;

TEST_F(LoginService, SrvInfoNamesBothServices) {
    int status = 0;
    const auto reply = Post("/srvinfo", R"({"Version":"1.0.0"})", status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply.value("Error", -1), 0);
    EXPECT_EQ(reply.value("Login", std::string()), Server->LoginAddress());
    EXPECT_EQ(reply.value("Gateway", std::string()), Server->GatewayAddress());

    // The client inserts the version unescaped, so a quote in it arrives as broken JSON.
    const auto broken = Post("/srvinfo", R"({"Version":"1."0"})", status);
    EXPECT_NE(broken.value("Error", 0), 0);

    // Bound to every interface, both services are named by an address a client can reach.
    Stop();
    Settings.Host = "0.0.0.0";
    Start();
    const auto wildcard = Post("/srvinfo", R"({"Version":"1.0.0"})", status);
    EXPECT_EQ(wildcard.value("Login", std::string()), "127.0.0.1:" + std::to_string(Server->LoginPort()));
    EXPECT_EQ(wildcard.value("Gateway", std::string()), "127.0.0.1:" + std::to_string(Server->GatewayPort()));
}

TEST_F(LoginService, GoodLoginGivesStableIdAndFreshToken) {
    int status = 0;
    const auto first = PostLogin("A1B2", Settings.LoginPassword, "1.0.0", status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(first.value("Result", -1), 0);
    EXPECT_NE(first.value("UID", uint64_t{0}), 0u);
    EXPECT_GE(first.value("Token", std::string()).size(), 32u);
    EXPECT_EQ(first.value("LobbyAddr", std::string()), Server->GatewayAddress());

    const auto again = PostLogin("A1B2", Settings.LoginPassword, "1.0.0", status);
    EXPECT_EQ(again.value("UID", uint64_t{0}), first.value("UID", uint64_t{0}));
    EXPECT_NE(again.value("Token", std::string()), first.value("Token", std::string()));
    const auto other = PostLogin("C3D4", Settings.LoginPassword, "1.0.0", status);
    EXPECT_NE(other.value("UID", uint64_t{0}), first.value("UID", uint64_t{0}));
}

TEST_F(LoginService, RefusalsIssueNoToken) {
    struct Case {
        const char* What;
        std::string User, Password, Version;
        int Status, Result;
        bool Download;
    };
    const Case cases[] = {
        {"wrong password", "A1", "qwbnek319285", "1.0.0", 403, 2, false},
        {"empty password", "A1", "", "1.0.0", 403, 2, false},
        {"version not served", "A1", Settings.LoginPassword, "0.9.0", 200, 1, true},
        {"no user", "", Settings.LoginPassword, "1.0.0", 400, 4, false},
        {"user too long", std::string(200, 'A'), Settings.LoginPassword, "1.0.0", 400, 4, false},
    };
    for (const auto& c : cases) {
        int status = 0;
        const auto reply = PostLogin(c.User, c.Password, c.Version, status);
        EXPECT_EQ(status, c.Status) << c.What;
        EXPECT_EQ(reply.value("Result", 0), c.Result) << c.What;
        EXPECT_EQ(reply.value("Token", std::string("x")), "") << c.What;
        EXPECT_EQ(reply.value("UID", uint64_t{1}), 0u) << c.What;
        EXPECT_EQ(!reply.value("DownloadUrl", std::string()).empty(), c.Download) << c.What;
    }
    int status = 0;
    const auto garbage = Post("/login", "{not json", status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(garbage.value("Token", std::string("x")), "");
}

} // namespace
} // namespace rb::server::test
