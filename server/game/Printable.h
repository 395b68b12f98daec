#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rb::server {

// One UTF-8 character at the start of text: its code point and byte length. Length 0 for bytes that are not
// UTF-8: a stray or cut-short sequence, an overlong form (which would smuggle a control character past a
// check of bytes), a surrogate, or past U+10FFFF.
struct Utf8Char {
    char32_t Code = 0;
    size_t Length = 0;
};
Utf8Char DecodeUtf8(std::string_view text);

// The characters that act on how a terminal or a line shows the text after them instead of showing
// themselves: C0, DEL, C1 and the bidirectional controls. Names refuse them and log lines escape them.
bool IsControlCharacter(char32_t c);

// Text from outside made safe for one log line: bytes that are not UTF-8 and control bytes become \xNN,
// other control characters \uNNNN, a backslash becomes \\, and every other character stays as it is. Longer
// text is cut at maxBytes.
std::string Printable(std::string_view text, size_t maxBytes = 256);

} // namespace rb::server
