/*
 * Checks a language name against the supported list and falls back to English.
 */
#include "shell/LanguageSettings.h"

namespace rb {

bool LanguageSettings::IsSupported(const std::string& language) {
    return language == "ChineseSimplified" || language == "ChineseTraditional" || language == "English" ||
           language == "Korean";
}

LanguageSettings::Choice LanguageSettings::Choose(const std::string& currentLanguage,
                                                  const std::optional<std::string>& storedLanguage) {
    // The current language counts only when none is stored: stored "French" with current "Korean"
    // gives English.
    std::string language = storedLanguage.value_or(currentLanguage);
    if (!IsSupported(language)) {
        return {"English", true};
    }
    return {language, false};
}

} // namespace rb
