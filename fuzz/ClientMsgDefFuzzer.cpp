// The message registry text "ClientMsgDef": whatever the lines hold, every id it keeps answers a type or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzLog.h"
#include "net/MsgDef.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& registry = rb::MsgDef::Instance();
    registry.Load(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [id, type] : registry.MsgDict) {
        if (registry.GetMsgType(id) != type) {
            std::abort();
        }
    }
    return 0;
}
