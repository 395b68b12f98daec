#pragma once

#include <google/protobuf/stubs/logging.h>
#include <spdlog/spdlog.h>

#include "engine/Log.h"

namespace rb::fuzz {

// Every bad input logs an error; printing each one would spend the run on the console.
inline void SilenceConsole() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    if (auto console = spdlog::get("engine")) {
        console->set_level(spdlog::level::off);
    }
    // The protobuf library reports each invalid UTF-8 string it refuses; the decoder already throws for it.
    google::protobuf::SetLogHandler(nullptr);
}

} // namespace rb::fuzz
