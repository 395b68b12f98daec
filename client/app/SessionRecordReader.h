#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/SessionRecord.h"

namespace rb {

// Reads a whole session recording (docs/recording-format.md) and checks it before anything of it is used: the
// head and version, every record's length, kind, payload and checksum, the header first and nothing after the end.
class SessionRecordReader {
public:
    // False with a message naming the file and what is wrong with it.
    static bool ReadFile(const std::string& path, std::vector<SessionRecord>& records, std::string& error);
    // The same for the file's bytes; `name` is what the message calls them.
    static bool Parse(std::string_view bytes, const std::string& name, std::vector<SessionRecord>& records,
                      std::string& error);
};

} // namespace rb
