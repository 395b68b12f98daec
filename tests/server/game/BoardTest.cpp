#include "server/game/Board.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace rb::server::test {
namespace {

// A ring of two houses; fields of the second are replaced by the case.
std::string TwoHouses(const nlohmann::json& fields) {
    auto house = [](const std::string& name, const nlohmann::json& f) {
        return nlohmann::json{
            {"name", name}, {"children", {{{"name", "House"}, {"components", {{{"type", "Build"}, {"fields", f}}}}}}}};
    };
    const nlohmann::json good = {{"Type", 1}, {"Price", 600}, {"Rent", 120}};
    return nlohmann::json{
        {"objects", {{{"name", "GridMap"}, {"children", {house("砖块-0", good), house("砖块-1", fields)}}}}}}
        .dump();
}

TEST(Board, AmountsMustBeMoneyThatExists) {
    struct Case {
        const char* What;
        nlohmann::json Fields;
        bool Loads;
    };
    const Case cases[] = {
        {"a house", {{"Type", 1}, {"Price", 300}, {"Rent", 40}}, true},
        {"negative rent", {{"Type", 1}, {"Price", 300}, {"Rent", -40}}, false},
        {"negative price", {{"Type", 1}, {"Price", -300}, {"Rent", 40}}, false},
        {"negative reward", {{"Type", 3}, {"Events", {7}}, {"Money1", -10}, {"Money2", 50}}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto board = Board::Parse(TwoHouses(c.Fields), "test.stage", error);
        EXPECT_EQ(board.has_value(), c.Loads) << c.What << ": " << error;
        if (!c.Loads) {
            EXPECT_NE(error.find("node 1"), std::string::npos) << c.What << ": " << error;
        }
    }
}

} // namespace
} // namespace rb::server::test
