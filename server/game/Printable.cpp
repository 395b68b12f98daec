#include "server/game/Printable.h"

namespace rb::server {

namespace {

// Length of the UTF-8 character at the start of s, or 0 when it is not one.
size_t Utf8Length(std::string_view s) {
    const auto c = static_cast<unsigned char>(s[0]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > s.size()) {
        return 0;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

} // namespace

std::string Printable(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    for (; i < text.size() && i < maxBytes;) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text.substr(i));
        if (c == '\\') {
            out += "\\\\";
        } else if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    if (i < text.size()) {
        out += "...";
    }
    return out;
}

} // namespace rb::server
