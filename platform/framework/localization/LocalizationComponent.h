#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/FrameworkComponent.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationHelperBase.h"

namespace rb::framework {

// The current language and its string table. Dictionaries are read as text assets through the resource
// component and handed to the configured parse helper; success and failure arrive as events (150, 151).
class LocalizationComponent : public FrameworkComponent {
public:
    using HelperFactory = std::function<std::unique_ptr<LocalizationHelperBase>()>;
    // "Default" is the framework's own helper; the client registers its own and names it in the configuration.
    static void RegisterHelperType(const std::string& typeName, HelperFactory factory);

    LocalizationComponent();
    ~LocalizationComponent() override;

    std::string m_LocalizationHelperTypeName = "Default";
    void SetHelper(std::unique_ptr<LocalizationHelperBase> helper) { m_Helper = std::move(helper); }

    // Starts as the device's language (English when the locale names none).
    Language GetLanguage() const { return m_Language; }
    void SetLanguage(Language language) { m_Language = language; }
    // From LC_ALL, LC_MESSAGES or LANG.
    static Language SystemLanguage();

    // Reads the dictionary asset through the parse helper; the outcome is an event with userData.
    void ReadData(const std::string& dictionaryAssetName, std::any userData = {});
    // Parses text at once with the helper.
    bool ParseData(const std::string& dictionaryString, const std::any& userData = {});

    // False (and nothing changed) when the key is already present.
    bool AddRawString(const std::string& key, const std::string& value);
    bool HasRawString(const std::string& key) const { return m_Strings.count(key) != 0; }
    // Empty when absent.
    std::string GetRawString(const std::string& key) const;
    // The string of the key, or the key itself (logged) when absent, so a missing text still shows its key.
    std::string GetString(const std::string& key) const;
    bool RemoveRawString(const std::string& key) { return m_Strings.erase(key) != 0; }
    void RemoveAllRawStrings() { m_Strings.clear(); }
    int DictionaryCount() const { return static_cast<int>(m_Strings.size()); }

    void Shutdown() override;

private:
    LocalizationHelperBase* Helper();

    Language m_Language;
    std::map<std::string, std::string> m_Strings;
    std::unique_ptr<LocalizationHelperBase> m_Helper;
};

} // namespace rb::framework
