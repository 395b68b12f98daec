// A property blob as the gateway sends it: the first 4 bytes stand for the record count, the rest for the data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzLog.h"
#include "world/PawnProperty.h"
#include "world/PropProperty.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::uint32_t num = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    const std::string_view blob(reinterpret_cast<const char*>(data) + 4, size - 4);

    rb::PawnProperty pawn;
    std::size_t changes = 0;
    pawn.RegisterChangeCallback(
        [&changes](const std::string&, const rb::PropertyValue&, const rb::PropertyValue&) { ++changes; });
    pawn.UpdateData(num, blob);
    // Every record takes at least its two 2-byte name lengths, so no more changes than that can fit.
    if (changes > blob.size() / 4 + 1) {
        __builtin_trap();
    }
    rb::PropProperty prop;
    prop.UpdateData(num, blob);
    return 0;
}
