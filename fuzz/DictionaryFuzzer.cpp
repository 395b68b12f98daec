// Dictionary XML as the localisation helper reads it, for the language the shipped dictionaries name first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "FuzzLog.h"
#include "shell/XmlLocalizationHelper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::set<std::string> keys;
    rb::XmlLocalizationHelper::ParseData(
        "ChineseSimplified", text,
        [&keys](const std::string& key, const std::string&) { return keys.insert(key).second; });
    return 0;
}
