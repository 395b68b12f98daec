#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"

namespace {

using rb::engine::Log;

// Whatever a peer sends, the line printed holds no byte a terminal acts on and no mark that reorders it.
TEST(LogPrintableTest, ControlsOfEveryKindAreWrittenOutAndCharactersStay) {
    const struct {
        std::string In;
        std::string Out;
    } cases[] = {
        {"plain 中文 €", "plain 中文 €"},
        {"a\\b", "a\\\\b"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"bs\b cr\r lf\n tab\t del\x7f", "bs\\x08 cr\\x0d lf\\x0a tab\\x09 del\\x7f"},
        // C1: U+009B is a CSI to a terminal that reads 8-bit controls, U+0085 a line end.
        {"\xc2\x9b"
         "2J \xc2\x85 \xc2\x80",
         "\\u009b2J \\u0085 \\u0080"},
        // U+00A0 and U+00FF are characters, next to the C1 block.
        {"\xc2\xa0\xc3\xbf", "\xc2\xa0\xc3\xbf"},
        // Bidi overrides, embeddings, isolates and marks.
        {"abc\xe2\x80\xaetxt.exe", "abc\\u202etxt.exe"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad", "\\u202a\\u202b\\u202c\\u202d"},
        {"\xe2\x81\xa6\xe2\x81\xa9 \xe2\x80\x8e\xe2\x80\x8f \xd8\x9c", "\\u2066\\u2069 \\u200e\\u200f \\u061c"},
        // Not UTF-8: a stray byte, a cut character, an overlong ESC, a surrogate.
        {"\xff", "\\xff"},
        {"\xe4\xb8", "\\xe4\\xb8"},
        {"\xc0\x9b", "\\xc0\\x9b"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::Printable(c.In), c.Out) << c.Out;
    }
    EXPECT_EQ(Log::Printable(std::string(300, 'a'), 4), "aaaa...");
}

} // namespace
