#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rb {

// Numbers and server texts as the player sees them. Every number shown on screen goes through here, so the
// panels agree on rounding: halves round away from zero, decided on the exact value of the number.
class TextFormat {
public:
    // Fills the positional placeholders "{0}", "{1}", … of pattern; "{{" and "}}" stand for single braces.
    // Integer arguments print in decimal, floating ones in the default float text, texts as they are.
    // A pattern that cannot be filled (an unclosed or stray brace, an index that is not a plain number or has no
    // argument) is logged and returned as it stands: it often comes from the server and must never break a box.
    template <typename... Args>
    static std::string Format(std::string_view pattern, const Args&... args) {
        return FormatList(pattern, {ArgText(args)...});
    }
    static std::string FormatList(std::string_view pattern, const std::vector<std::string>& args);

    // The default float text: general format, at most 7 significant digits, no thousands separator, no trailing
    // zeros (12.5, 1234567, 1.234568E+07, 1E-05).
    static std::string Float(double value);
    // Fixed point with exactly `decimals` decimals: "0.00" is Fixed(v, 2), "0" is Fixed(v, 0).
    static std::string Fixed(double value, int decimals);
    // "0.00%": the value times 100 with two decimals, then a percent sign (0.1 gives 10.00%).
    static std::string Percent(double value);
    // Rounded to a whole number and grouped by thousands with ",": 1234567.5 gives 1,234,568.
    static std::string Thousands(double value);
    // Decimal, left-padded with zeros to at least `digits` digits: "00000000" is ZeroPadded(v, 8).
    static std::string ZeroPadded(std::int64_t value, int digits);
    // The fraction dropped toward zero; NaN gives 0 and values beyond the range stop at its ends, so a bad
    // amount from the network cannot make an undefined conversion.
    static std::int32_t TruncateToInt(double value);

private:
    static std::string ArgText(std::string_view text) { return std::string(text); }
    static std::string ArgText(const char* text) { return text; }
    static std::string ArgText(const std::string& text) { return text; }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) static std::string ArgText(T value) {
        return std::to_string(value);
    }
    template <std::floating_point T>
    static std::string ArgText(T value) {
        return Float(value);
    }
};

} // namespace rb
