#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/FrameworkComponent.h"

namespace rb::framework {

// The persistent settings store: string values by key, kept in a JSON file in the persistent data folder.
// Values are read from the file at first use; nothing reaches the file before Save.
class SettingComponent : public FrameworkComponent {
public:
    SettingComponent() = default;
    ~SettingComponent() override = default;

    // File name inside Application::PersistentDataPath().
    static constexpr const char* DefaultFileName = "Settings.json";
    std::string m_FileName = DefaultFileName;
    std::string FilePath() const;
    // Where a corrupt settings file is moved, so that the next save does not destroy what it held.
    std::string CorruptFilePath() const;

    // Reads the file again, dropping unsaved changes. A missing file is an empty store; a corrupt one is
    // logged, moved to CorruptFilePath() and read as empty.
    bool Load();
    // Written to a temporary file and renamed over the old one, so a crash mid-save leaves the old file whole.
    bool Save();

    bool HasSetting(const std::string& name);
    bool RemoveSetting(const std::string& name);
    void RemoveAllSettings();
    int Count();
    std::vector<std::string> GetAllSettingNames();

    std::string GetString(const std::string& name, const std::string& defaultValue = {});
    void SetString(const std::string& name, const std::string& value);
    // Typed values are stored as their text; a value that does not parse gives the default.
    bool GetBool(const std::string& name, bool defaultValue = false);
    void SetBool(const std::string& name, bool value);
    int GetInt(const std::string& name, int defaultValue = 0);
    void SetInt(const std::string& name, int value);
    float GetFloat(const std::string& name, float defaultValue = 0.0f);
    void SetFloat(const std::string& name, float value);

private:
    void EnsureLoaded();

    std::map<std::string, std::string> m_Settings;
    bool m_bLoaded = false;
};

} // namespace rb::framework
