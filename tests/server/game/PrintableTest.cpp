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
        // C1 and the bidirectional controls act as C0 does on a terminal or turn the rest of the line around.
        {"a\u0085b\u009b31m", "a\\u0085b\\u009b31m"},
        {"x\u202Ey\u2066z\u200F", "x\\u202ey\\u2066z\\u200f"},
        {"\u00a0\u2000\u202F", "\u00a0\u2000\u202F"}, // spaces are printable
        // Forms that are not UTF-8 stay bytes: an overlong newline, a surrogate, past U+10FFFF.
        {"\xc0\x8a", "\\xc0\\x8a"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printable(c.In), c.Out) << c.Out;
    }
    EXPECT_EQ(Printable(std::string(300, 'a'), 4), "aaaa...");
}

} // namespace
} // namespace rb::server::test
