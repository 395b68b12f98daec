#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PageQuery.h"

namespace rb {
namespace {

TEST(PageQueryTest, TakesThePagesOptionsAndRefusesWhatTheCommandLineWould) {
    struct Case {
        const char* Query;
        // What the options read afterwards, and how many console lines refused something.
        const char* Bot;
        std::uint64_t Seed;
        int Turns;
        float Speed;
        const char* Language;
        std::size_t Problems;
    };
    const Case cases[] = {
        {"", "", 1, -1, 1.0f, "", 0},
        {"?bot=trader&seed=7&turns=20", "trader", 7, 20, 1.0f, "", 0},
        {"?bot=buyer&speed=4&language=English", "buyer", 1, -1, 4.0f, "English", 0},
        // Encoded as a form: %XX and '+'; a broken escape stays as written and then fails its check.
        {"?bot=%74rader&language=%45nglish", "trader", 1, -1, 1.0f, "English", 0},
        {"?bot=trader&language=Engl%zzish", "trader", 1, -1, 1.0f, "", 1},
        {"?bot=pirate", "", 1, -1, 1.0f, "", 1},
        {"?bot=roller&seed=-1&turns=x&speed=99", "roller", 1, -1, 1.0f, "", 3},
        {"?bot=roller&speed=4abc&turns=3", "roller", 1, 3, 1.0f, "", 1},
        {"?seed=7&turns=3", "", 7, 3, 1.0f, "", 2},
        {"?width=900&&", "", 1, -1, 1.0f, "", 1},
    };
    for (const Case& c : cases) {
        ClientApp::Options options;
        const std::vector<std::string> problems = ApplyPageQuery(c.Query, options);
        EXPECT_EQ(options.Bot ? std::string(BotPersonaName(*options.Bot)) : std::string(), c.Bot) << c.Query;
        EXPECT_EQ(options.BotSeed, c.Seed) << c.Query;
        EXPECT_EQ(options.BotTurns, c.Turns) << c.Query;
        EXPECT_FLOAT_EQ(options.BotSpeed, c.Speed) << c.Query;
        EXPECT_EQ(options.Language, c.Language) << c.Query;
        EXPECT_EQ(problems.size(), c.Problems) << c.Query;
    }
}

} // namespace
} // namespace rb
