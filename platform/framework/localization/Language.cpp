/*
 * Converts Language values to names, exact names back to values, and locale strings to values, by
 * scanning two constant tables. One name table serves both directions, so a name LanguageName
 * finds there reads back through ParseLanguage as the same value. A locale is first cut down to
 * its language code, and Chinese is settled by region or script before the second table is
 * searched.
 */
#include "framework/localization/Language.h"

#include <array>
#include <utility>

namespace rb::framework {

namespace {

constexpr std::array<std::pair<Language, const char*>, 19> kNames{{
    {Language::Unspecified, "Unspecified"},
    {Language::Arabic, "Arabic"},
    {Language::ChineseSimplified, "ChineseSimplified"},
    {Language::ChineseTraditional, "ChineseTraditional"},
    {Language::Dutch, "Dutch"},
    {Language::English, "English"},
    {Language::French, "French"},
    {Language::German, "German"},
    {Language::Indonesian, "Indonesian"},
    {Language::Italian, "Italian"},
    {Language::Japanese, "Japanese"},
    {Language::Korean, "Korean"},
    {Language::Polish, "Polish"},
    {Language::Portuguese, "Portuguese"},
    {Language::Russian, "Russian"},
    {Language::Spanish, "Spanish"},
    {Language::Thai, "Thai"},
    {Language::Turkish, "Turkish"},
    {Language::Vietnamese, "Vietnamese"},
}};

constexpr std::array<std::pair<const char*, Language>, 17> kLocales{{
    {"ar", Language::Arabic},
    {"zh", Language::ChineseSimplified},
    {"nl", Language::Dutch},
    {"en", Language::English},
    {"fr", Language::French},
    {"de", Language::German},
    {"id", Language::Indonesian},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
    {"ko", Language::Korean},
    {"pl", Language::Polish},
    {"pt", Language::Portuguese},
    {"ru", Language::Russian},
    {"es", Language::Spanish},
    {"th", Language::Thai},
    {"tr", Language::Turkish},
    {"vi", Language::Vietnamese},
}};

} // namespace

const char* LanguageName(Language language) {
    for (const auto& [value, name] : kNames) {
        if (value == language) {
            return name;
        }
    }
    return "Unspecified";
}

// "Unspecified" has a row too, so that word yields a value; only a name missing from the table
// yields nullopt.
std::optional<Language> ParseLanguage(const std::string& name) {
    for (const auto& [value, text] : kNames) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

Language LanguageFromLocale(const std::string& locale) {
    // "en_US.UTF-8" gives "en". Without a separator find_first_of returns npos and substr keeps
    // the whole string, so "de" still matches while "C" ends as Unspecified.
    std::string code = locale.substr(0, locale.find_first_of("_.@-"));
    if (code == "zh") {
        // Taiwan, Hong Kong and Macau write the traditional characters.
        std::string region = locale.size() > 3 ? locale.substr(3, 2) : "";
        // "zh_TW.UTF-8" has "TW" at offset 3. "zh-Hant" has "Ha" there, so the script tag is
        // searched for separately.
        if (region == "TW" || region == "HK" || region == "MO" || locale.find("Hant") != std::string::npos) {
            return Language::ChineseTraditional;
        }
        return Language::ChineseSimplified;
    }
    for (const auto& [prefix, language] : kLocales) {
        if (code == prefix) {
            return language;
        }
    }
    return Language::Unspecified;
}

} // namespace rb::framework
