#pragma once

#include <optional>
#include <string>

namespace rb {

// Which language start-up settles on: a stored or current language the client ships dictionaries for, or
// English, which is then stored at once so the next start agrees.
class LanguageSettings {
public:
    struct Choice {
        std::string Language;
        // "English" replaced an unsupported language and goes into the settings store.
        bool bStoreEnglish = false;
    };

    static bool IsSupported(const std::string& language);
    // storedLanguage: the "Setting.Language" value when it names a language of the framework's list.
    static Choice Choose(const std::string& currentLanguage, const std::optional<std::string>& storedLanguage);
};

} // namespace rb
