#pragma once

#include <optional>
#include <string>

namespace rb::framework {

// The languages the localisation component knows, by the names dictionaries and settings use.
enum class Language {
    Unspecified,
    Arabic,
    ChineseSimplified,
    ChineseTraditional,
    Dutch,
    English,
    French,
    German,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Polish,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Turkish,
    Vietnamese,
};

const char* LanguageName(Language language);
// Exact names only ("English", not "english").
std::optional<Language> ParseLanguage(const std::string& name);
// From a POSIX locale such as "zh_CN.UTF-8", "zh_TW", "en_US"; Unspecified when unknown.
Language LanguageFromLocale(const std::string& locale);

} // namespace rb::framework
