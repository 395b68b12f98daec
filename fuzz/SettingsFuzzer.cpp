// A settings file as found on disk: the first byte picks the client's settings store or the server's settings
// file, the rest is the file. A bad file is refused or read as empty, never half-applied into a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "FuzzLog.h"
#include "engine/Application.h"
#include "framework/setting/SettingComponent.h"
#include "server/Settings.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rb-fuzz-settings-" + std::to_string(::getpid()));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    std::filesystem::create_directories(Folder());
    rb::engine::Application::SetPersistentDataPath(Folder().string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool client = data[0] & 1;
    const std::filesystem::path file = Folder() / (client ? "Settings.json" : "server.json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    if (client) {
        rb::framework::SettingComponent settings;
        settings.Load();
        for (const auto& name : settings.GetAllSettingNames()) {
            settings.GetInt(name);
            settings.GetFloat(name);
            settings.GetBool(name);
        }
    } else {
        rb::server::ServerSettings settings;
        std::string error;
        rb::server::LoadSettingsFile(file.string(), settings, error);
    }
    return 0;
}
