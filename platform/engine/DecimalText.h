#pragma once

#include <optional>
#include <string_view>

namespace rb::engine {

// A whole decimal number ("12", "-0.5", "3e2"), read as std::from_chars reads one: no blanks, no '+', no
// hexadecimal, nothing after it. The browser build's C++ library has no floating-point from_chars.
std::optional<double> ReadDecimal(std::string_view text);

} // namespace rb::engine
