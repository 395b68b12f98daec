// A .stage or .mold document through the engine's loader with every component type of the client registered:
// the first byte picks a scene build or a template, the rest is the document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzLog.h"
#include "engine/Engine.h"
#include "engine/StageLoader.h"
#include "app/ClientComponents.h"
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    rb::engine::Engine::Reset();
    rb::RegisterClientComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        rb::engine::StageLoader::TemplateFromText(text, "fuzz.mold");
    } else if (const auto document = rb::engine::StageLoader::Parse(text, "fuzz.stage")) {
        rb::engine::StageLoader::Build(*document, "fuzz.stage");
    }
    // Whatever was built goes with the engine's reset, live or not.
    rb::engine::Engine::Reset();
    return 0;
}
