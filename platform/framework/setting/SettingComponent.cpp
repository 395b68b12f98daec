#include "framework/setting/SettingComponent.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/DecimalText.h"
#include "engine/Log.h"

namespace rb::framework {

namespace {

// The bytes reach the disk before the rename makes them the settings file, so not even a power cut
// mid-save can leave the file empty or half written.
bool WriteDurably(const std::string& path, const std::string& text) {
    // O_TRUNC empties a temporary file left by an interrupted save, so none of its old bytes can
    // trail the new text.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    // One write may take only part of the text: if 6 of 10 bytes are accepted, the next pass sends
    // the remaining 4 from offset 6.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        // A signal interrupted the call before it wrote anything, so the same range is tried
        // again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of zero counts as failure too; otherwise the loop could spin without progress.
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    // The close stands first in the condition so that the descriptor is released even when a write
    // or the sync has failed.
    return ::close(fd) == 0 && ok;
}

} // namespace

std::string SettingComponent::FilePath() const {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / m_FileName).string();
}

std::string SettingComponent::CorruptFilePath() const {
    return FilePath() + ".corrupt";
}

bool SettingComponent::Load() {
    // Set before the file is read, so a missing or corrupt file is not read again by each later
    // accessor.
    m_bLoaded = true;
    m_Settings.clear();
    std::ifstream in(FilePath(), std::ios::binary);
    if (!in) {
        return true;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; malformed text yields a discarded value
    // instead. Valid JSON that is not an object, such as an array, is refused as well because it
    // has no keys.
    nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        // The next save replaces the file; what it held stays beside it for whoever can still read it.
        in.close();
        // With an error code the rename does not throw, and its result decides which wording the
        // log gets.
        std::error_code error;
        std::filesystem::rename(FilePath(), CorruptFilePath(), error);
        engine::Log::Error("Settings file '" + FilePath() + "' is corrupt; settings start empty" +
                           (error ? std::string(".") : ", and it is kept as '" + CorruptFilePath() + "'."));
        return false;
    }
    // A bare 5 becomes the text "5", which GetInt parses, and a bare true becomes "true", which
    // GetBool accepts. A nested object is kept as its compact JSON text.
    for (const auto& [key, value] : document.items()) {
        // A value written by hand as a number or true keeps its meaning as text, and is not dropped on the next save.
        m_Settings[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return true;
}

bool SettingComponent::Save() {
    // Without this, a Save made before any other access would replace the existing file with an
    // empty object.
    EnsureLoaded();
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : m_Settings) {
        document[key] = value;
    }
    const std::string path = FilePath();
    // The temporary file sits in the same folder as the target, so the rename does not have to
    // cross file systems.
    const std::string temporary = path + ".tmp";
    std::error_code error;
    // A value that is not UTF-8 cannot stand in JSON; written replaced, it cannot make the save throw.
    if (!WriteDurably(temporary, document.dump(1, '\t', false, nlohmann::json::error_handler_t::replace))) {
        engine::Log::Error("Cannot write settings file '" + temporary + "'.");
        std::filesystem::remove(temporary, error);
        return false;
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        engine::Log::Error("Cannot replace settings file '" + path + "': " + error.message());
        // This call overwrites the error code, so the rename's message has to be logged before it.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void SettingComponent::EnsureLoaded() {
    if (!m_bLoaded) {
        Load();
    }
}

bool SettingComponent::HasSetting(const std::string& name) {
    EnsureLoaded();
    return m_Settings.count(name) != 0;
}

bool SettingComponent::RemoveSetting(const std::string& name) {
    EnsureLoaded();
    return m_Settings.erase(name) != 0;
}

void SettingComponent::RemoveAllSettings() {
    EnsureLoaded();
    m_Settings.clear();
}

int SettingComponent::Count() {
    EnsureLoaded();
    return static_cast<int>(m_Settings.size());
}

// Names come back in key order, since the map is sorted, and as copies that later changes do not
// touch.
std::vector<std::string> SettingComponent::GetAllSettingNames() {
    EnsureLoaded();
    std::vector<std::string> names;
    for (const auto& [key, value] : m_Settings) {
        names.push_back(key);
    }
    return names;
}

std::string SettingComponent::GetString(const std::string& name, const std::string& defaultValue) {
    EnsureLoaded();
    auto found = m_Settings.find(name);
    return found == m_Settings.end() ? defaultValue : found->second;
}

void SettingComponent::SetString(const std::string& name, const std::string& value) {
    EnsureLoaded();
    m_Settings[name] = value;
}

// Just these four exact spellings count, case included: "True" gives the default. So does a
// missing key, which GetString returns as empty text.
bool SettingComponent::GetBool(const std::string& name, bool defaultValue) {
    std::string text = GetString(name);
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return defaultValue;
}

void SettingComponent::SetBool(const std::string& name, bool value) {
    SetString(name, value ? "true" : "false");
}

// The number must fill the whole text: "12" gives 12, while "12px", " 12" and a value too large
// for int give the default.
int SettingComponent::GetInt(const std::string& name, int defaultValue) {
    std::string text = GetString(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

void SettingComponent::SetInt(const std::string& name, int value) {
    SetString(name, std::to_string(value));
}

float SettingComponent::GetFloat(const std::string& name, float defaultValue) {
    std::string text = GetString(name);
    const std::optional<double> value = engine::ReadDecimal(text);
    return value ? static_cast<float>(*value) : defaultValue;
}

void SettingComponent::SetFloat(const std::string& name, float value) {
    // The shortest text that reads back as the same float, as to_chars writes it.
    SetString(name, fmt::format("{}", value));
}

} // namespace rb::framework
