#include "engine/DecimalText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace rb::engine {

std::optional<double> ReadDecimal(std::string_view text) {
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // strtod would take what from_chars refuses: leading blanks and '+', hexadecimal, "inf" and "nan".
    if (digits.empty() || (!std::isdigit(static_cast<unsigned char>(digits.front())) && digits.front() != '.') ||
        digits.find_first_of("xXpP") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace rb::engine
