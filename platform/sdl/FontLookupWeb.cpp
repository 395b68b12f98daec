// The browser's font lookup: the page carries one Chinese font in its packed files (scripts/web/ shell), as there is
// no installed font to ask about.
#include "sdl/TextCache.h"

#include <filesystem>

namespace rb::sdl {

std::string TextCache::FindChineseFont(const std::string&) {
    static constexpr const char* kPacked = "/fonts/wqy-microhei.ttc";
    std::error_code error;
    return std::filesystem::exists(kPacked, error) ? kPacked : std::string();
}

} // namespace rb::sdl
