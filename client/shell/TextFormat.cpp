#include "shell/TextFormat.h"

#include "engine/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace rb {

namespace {

// |value| as decimal digits: value = 0.digits × 10^point. 41 significant digits decide every rounding of a
// double exactly: a double that is not an exact tie is never within 10^-40 of one.
struct Digits {
    std::string digits;
    int point = 0;
};

// 12.5 prints as 1.25...e+01, which gives digits 125... and point 2, since 0.125 × 10^2 = 12.5.
// The value must be finite: the text of an infinity or NaN has no exponent to stop at.
Digits ToDigits(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.40e", std::fabs(value));
    Digits d;
    for (const char* p = text; *p != 'e'; ++p) {
        if (*p != '.') {
            d.digits.push_back(*p);
        }
    }
    d.point = std::atoi(std::strchr(text, 'e') + 1) + 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero; a carry out of the first digit moves the point.
void RoundTo(Digits& d, int keep) {
    if (keep < 0) {
        d.digits.assign(1, '0');
        return;
    }
    if (keep >= static_cast<int>(d.digits.size())) {
        d.digits.resize(keep, '0');
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (!up) {
        return;
    }
    // Carries through nines: 9.99 kept to two digits becomes 00, then a 1 goes in front and the
    // point moves from 1 to 2, giving 100 and so 10.0 with one decimal.
    int i = keep - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) {
        d.digits[i] = '0';
    }
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
}

bool AllZero(std::string_view digits) {
    return digits.find_first_not_of("0.") == std::string_view::npos;
}

std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

// Integer and fraction digits of |value| × 10^shift with `decimals` decimals.
std::pair<std::string, std::string> FixedParts(double value, int decimals, int shift) {
    Digits d = ToDigits(value);
    d.point += shift;
    // 0.05 has digits 5... and point -1; one leading zero makes that 05... with point 0, so the
    // split below starts inside the string. With one decimal it then rounds to 0.1.
    if (d.point < 0) {
        d.digits.insert(0, -d.point, '0');
        d.point = 0;
    }
    RoundTo(d, d.point + decimals);
    std::string integer = d.digits.substr(0, d.point);
    const std::string fraction = d.digits.substr(d.point, decimals);
    if (integer.empty()) {
        integer = "0";
    }
    const auto firstDigit = integer.find_first_not_of('0');
    // Strips leading zeros but leaves the last one: zero shifted by 2 gives 000, which becomes 0.
    integer.erase(0, firstDigit == std::string::npos ? integer.size() - 1 : firstDigit);
    return {integer, fraction};
}

std::string FixedText(double value, int decimals, int shift) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    auto [integer, fraction] = FixedParts(value, decimals, shift);
    std::string text = fraction.empty() ? integer : integer + "." + fraction;
    // A value that rounds to zero shows no sign.
    if (std::signbit(value) && !AllZero(text)) {
        text.insert(0, "-");
    }
    return text;
}

std::string Malformed(std::string_view pattern) {
    engine::Log::Warning("text cannot be formatted, shown as it stands: " + engine::Log::Printable(pattern));
    return std::string(pattern);
}

} // namespace

// Scans once from left to right: "{0}/{1} {{x}}" with 3 and 10 gives "3/10 {x}". Inserted
// arguments are not scanned again, so braces in them are kept.
std::string TextFormat::FormatList(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '{' && c != '}') {
            out.push_back(c);
        } else if (i + 1 < pattern.size() && pattern[i + 1] == c) {
            out.push_back(c);
            ++i;
        } else if (c == '}') {
            return Malformed(pattern);
        } else {
            const auto close = pattern.find('}', i);
            if (close == std::string_view::npos) {
                return Malformed(pattern);
            }
            const std::string_view index = pattern.substr(i + 1, close - i - 1);
            // At most nine digits keep the index below 10^9, so stoul cannot overflow.
            if (index.empty() || index.size() > 9 || index.find_first_not_of("0123456789") != std::string_view::npos) {
                return Malformed(pattern);
            }
            const auto n = static_cast<std::size_t>(std::stoul(std::string(index)));
            if (n >= args.size()) {
                return Malformed(pattern);
            }
            out += args[n];
            i = close;
        }
    }
    return out;
}

std::string TextFormat::Float(double value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    if (value == 0) {
        return "0";
    }
    constexpr int kPrecision = 7;
    Digits d = ToDigits(value);
    RoundTo(d, kPrecision);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    // Read after rounding, because a carry can move it: 9999999.9 rounds to digit 1 with point 8,
    // so the exponent is 7 and the text 1E+07.
    const int exponent = d.point - 1;
    std::string text = value < 0 ? "-" : "";
    if (exponent >= kPrecision || exponent < -4) {
        text += d.digits.substr(0, 1);
        if (d.digits.size() > 1) {
            text += "." + d.digits.substr(1);
        }
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return text + e;
    }
    // 0.0001 has digit 1 and point -3, so three zeros follow the dot.
    if (d.point <= 0) {
        return text + "0." + std::string(-d.point, '0') + d.digits;
    }
    // The trimmed zeros of a whole number are put back: 1200 has digits 12 and point 4, so two are
    // added.
    if (static_cast<int>(d.digits.size()) <= d.point) {
        return text + d.digits + std::string(d.point - d.digits.size(), '0');
    }
    return text + d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
}

std::string TextFormat::Fixed(double value, int decimals) {
    return FixedText(value, decimals, 0);
}

std::string TextFormat::Percent(double value) {
    // The shift by 100 is made on the digits, so 0.1 shows 10.00% and not the product's binary error.
    const std::string text = FixedText(value, 2, 2);
    return std::isfinite(value) ? text + "%" : text;
}

std::string TextFormat::Thousands(double value) {
    std::string text = FixedText(value, 0, 0);
    if (!std::isfinite(value)) {
        return text;
    }
    const std::size_t start = text[0] == '-' ? 1 : 0;
    // "-123456" has 7 characters: a comma goes in at 4, then i is 1, equal to start, and the loop
    // ends with -123,456 and no comma after the sign.
    for (int i = static_cast<int>(text.size()) - 3; i > static_cast<int>(start); i -= 3) {
        text.insert(i, ",");
    }
    return text;
}

std::string TextFormat::ZeroPadded(std::int64_t value, int digits) {
    // Through the unsigned magnitude, so the most negative value has one too.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
    std::string text = std::to_string(magnitude);
    // The width counts digits without the sign: -5 with 3 digits gives -005.
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, digits - text.size(), '0');
    }
    return value < 0 ? "-" + text : text;
}

std::int32_t TextFormat::TruncateToInt(double value) {
    // NaN is tested first because it fails both range tests below. Values beyond the range are
    // clamped because casting them is undefined; the rest lose their fraction towards zero, so
    // -2.9 gives -2.
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

} // namespace rb
