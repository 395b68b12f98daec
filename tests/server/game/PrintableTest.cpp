#include "server/game/Printable.h"

#include <gtest/gtest.h>

#include <string>

namespace rb::server::test {
namespace {

TEST(Printable, NetworkTextStaysOnOneReadableLine) {
    const struct {
        std::string In, Out;
    } cases[] = {
        {"plain name", "plain name"},
        {"中文名字", "中文名字"},
        {"a\nb\r\x1b[31m", "a\\x0ab\\x0d\\x1b[31m"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"back\\slash", "back\\\\slash"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xe4\xb8", "\\xe4\\xb8"}, // a character cut short
        {"\x7f", "\\x7f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.In), c.Out) << c.Out;
    }
    EXPECT_EQ(Printable(std::string(300, 'a'), 4), "aaaa...");
}

} // namespace
} // namespace rb::server::test
