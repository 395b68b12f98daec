/*
 * Runs a table of current and stored languages through LanguageSettings::Choose, which returns the
 * language to use and whether English has to be written to the settings. A stored value takes
 * precedence over the current language.
 */
#include "shell/LanguageSettings.h"

#include <gtest/gtest.h>

using rb::LanguageSettings;

namespace {

TEST(LanguageSettingsTest, SupportedLanguagesStayAndOthersBecomeStoredEnglish) {
    struct Case {
        const char* Current;
        std::optional<std::string> Stored;
        const char* Expected;
        bool bStore;
    };
    const Case cases[] = {
        {"English", "Korean", "Korean", false},
        {"ChineseSimplified", "French", "English", true},
        {"German", std::nullopt, "English", true}, // nothing stored, device language unsupported
        {"ChineseTraditional", std::nullopt, "ChineseTraditional", false},
        {"English", "English", "English", false}, // already English: nothing to write
    };
    for (const Case& c : cases) {
        LanguageSettings::Choice choice = LanguageSettings::Choose(c.Current, c.Stored);
        EXPECT_EQ(choice.Language, c.Expected) << c.Current;
        // True when English comes in as a replacement: a stored French is overwritten, a stored
        // English is left as it is.
        EXPECT_EQ(choice.bStoreEnglish, c.bStore) << c.Current;
    }
}

} // namespace
