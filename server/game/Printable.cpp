#include "server/game/Printable.h"

namespace rb::server {

Utf8Char DecodeUtf8(std::string_view s) {
    if (s.empty()) {
        return {};
    }
    const auto c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) {
        return {c, 1};
    }
    const size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > s.size()) {
        return {};
    }
    char32_t code = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[k]);
        if ((b & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (b & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, n};
}

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Printable(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const Utf8Char ch = DecodeUtf8(text.substr(i));
        if (ch.Length == 1 && text[i] == '\\') {
            out += "\\\\";
        } else if (ch.Length == 0 || (ch.Length == 1 && IsControlCharacter(ch.Code))) {
            const auto c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (IsControlCharacter(ch.Code)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(ch.Code >> shift) & 0xF];
            }
        } else {
            out.append(text.substr(i, ch.Length));
        }
        i += ch.Length == 0 ? 1 : ch.Length;
    }
    if (i < text.size()) {
        out += "...";
    }
    return out;
}

} // namespace rb::server
