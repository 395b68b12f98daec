#pragma once

#include <string>
#include <string_view>

namespace rb::server {

// Text from the network made safe for one log line: control bytes, DEL and bytes that are not UTF-8 become
// \xNN, a backslash becomes \\, and whole UTF-8 characters stay as they are. Longer text is cut at maxBytes.
std::string Printable(std::string_view text, size_t maxBytes = 256);

} // namespace rb::server
