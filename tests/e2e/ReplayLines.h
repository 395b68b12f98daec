#pragma once

#include <string>

namespace rb::test {

// A play-log line (without its stamp) that differs between a live run and its replay by design: where the
// server and the data folder are, and the line that says a session is recorded or replayed.
bool DiffersOnReplay(const std::string& text);

} // namespace rb::test
