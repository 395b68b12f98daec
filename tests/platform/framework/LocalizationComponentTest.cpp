/*
 * Checks how localized strings are stored, parsed and loaded, and how a starting language is
 * chosen from the process environment. The string tests fill a dictionary either directly or
 * through a parsing helper, then read it back by key. The loading test goes the long way round: a
 * file is written to the fixture's asset folder, a read is requested, and engine frames must run
 * before the success or failure event reaches its subscriber. The locale tests change environment
 * variables that the whole process shares, so each case restores them before the next begins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "FrameworkFixture.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/localization/LocalizationEvents.h"

namespace rb::framework::testing {
namespace {

using LocalizationComponentTest = FrameworkFixture;

// The two lookups differ on a missing key: GetString answers the key itself, so a gap shows up as
// readable text, while GetRawString answers an empty string.
TEST_F(LocalizationComponentTest, AddingAnExistingKeyIsRefusedAndKeepsTheFirstValue) {
    LocalizationComponent localization;
    EXPECT_TRUE(localization.AddRawString("UIMsgBox.Disconnect", "连接断开"));
    EXPECT_FALSE(localization.AddRawString("UIMsgBox.Disconnect", "other"));
    EXPECT_EQ(localization.GetRawString("UIMsgBox.Disconnect"), "连接断开");
    EXPECT_EQ(localization.GetString("Missing.Key"), "Missing.Key");
    EXPECT_EQ(localization.GetRawString("Missing.Key"), "");
    // Neither the refused second add nor the two lookups of a missing key may leave an entry
    // behind.
    EXPECT_EQ(localization.DictionaryCount(), 1);
}

TEST(LanguageTest, NamesAndLocales) {
    for (Language language : {Language::ChineseSimplified, Language::ChineseTraditional, Language::English,
                              Language::Korean, Language::French, Language::German, Language::Japanese}) {
        EXPECT_EQ(ParseLanguage(LanguageName(language)), language);
    }
    // Matching is case-sensitive, and an unknown name gives no value rather than
    // Language::Unspecified.
    EXPECT_EQ(ParseLanguage("english"), std::nullopt);
    EXPECT_EQ(ParseLanguage(""), std::nullopt);
    struct Case {
        const char* Locale;
        Language Expected;
    };
    // Chinese is told apart by region: CN gives simplified, TW and HK give traditional. An
    // encoding suffix such as .UTF-8 makes no difference.
    for (const Case& c : {Case{"zh_CN.UTF-8", Language::ChineseSimplified}, Case{"zh_TW", Language::ChineseTraditional},
                          Case{"zh_HK.UTF-8", Language::ChineseTraditional}, Case{"en_US.UTF-8", Language::English},
                          Case{"de_DE", Language::German}, Case{"ko_KR", Language::Korean},
                          Case{"C", Language::Unspecified}, Case{"", Language::Unspecified}}) {
        EXPECT_EQ(LanguageFromLocale(c.Locale), c.Expected) << c.Locale;
    }
}

// Takes only the lines for one language, refusing a repeated key as the component's add does.
class PrefixHelper : public LocalizationHelperBase {
public:
    // Stores the first five characters under one fixed key, so "hello world" becomes "hello". The
    // add runs before the search for "dup", so text containing it is stored and still reported as
    // a failure. The user data must hold an int, or any_cast throws.
    bool ParseData(LocalizationComponent& manager, const std::string& text, const std::any& userData) override {
        SeenUserData = std::any_cast<int>(userData);
        return manager.AddRawString("Parsed", text.substr(0, 5)) && text.find("dup") == std::string::npos;
    }
    int SeenUserData = 0;
};

TEST_F(LocalizationComponentTest, ReadDataGoesThroughTheHelperAndReportsSuccessOrFailure) {
    auto* localization = m_Object->AddComponent<LocalizationComponent>();
    auto helper = std::make_unique<PrefixHelper>();
    // Ownership moves to the component on the next line, so this plain pointer is kept to inspect
    // the helper afterwards.
    PrefixHelper* raw = helper.get();
    localization->SetHelper(std::move(helper));
    WriteAsset("Assets/Loc/English.xml", "hello world");
    WriteAsset("Assets/Loc/Dup.xml", "dup dup");

    std::vector<std::string> seen;
    Subscribe<LoadDictionarySuccessEventArgs>([&](const auto& e) {
        seen.push_back("ok " + e.DictionaryAssetName + " " + std::to_string(std::any_cast<int>(e.UserData)));
    });
    Subscribe<LoadDictionaryFailureEventArgs>([&](const auto& e) { seen.push_back("fail " + e.DictionaryAssetName); });

    localization->ReadData("Assets/Loc/English.xml", 7);
    localization->ReadData("Assets/Loc/Missing.xml", 8);
    // Nothing is reported from inside ReadData; both outcomes arrive only once frames run.
    EXPECT_TRUE(seen.empty());
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"ok Assets/Loc/English.xml 7", "fail Assets/Loc/Missing.xml"}));
    EXPECT_EQ(raw->SeenUserData, 7);
    EXPECT_EQ(localization->GetRawString("Parsed"), "hello");

    seen.clear();
    // Frees the key "Parsed" from the first read, so the failure below comes from the helper's
    // "dup" check and not from a repeated key.
    localization->RemoveAllRawStrings();
    localization->ReadData("Assets/Loc/Dup.xml", 9);
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"fail Assets/Loc/Dup.xml"}));
}

// The text covers a comment line, a CRLF ending, a blank line and a value with its own equals
// sign. Only the first equals sign splits, so "C=x=y" gives key C and value "x=y".
TEST_F(LocalizationComponentTest, DefaultHelperReadsKeyValueLines) {
    LocalizationComponent localization;
    EXPECT_TRUE(localization.ParseData("# comment\nA.B=一\r\n\nC=x=y\n"));
    EXPECT_EQ(localization.GetRawString("A.B"), "一");
    EXPECT_EQ(localization.GetRawString("C"), "x=y");
    // A.B is already in the dictionary, and one refused add makes the whole parse report failure.
    EXPECT_FALSE(localization.ParseData("A.B=again\n"));
}

// Sets the locale variables for one case and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // The old value is copied into a string because setenv may invalidate the pointer that
            // getenv returned.
            m_Old[i] = old ? std::optional<std::string>(old) : std::nullopt;
            // A null argument removes the variable, which is a different case from setting it to
            // an empty string.
            values[i] ? setenv(kNames[i], values[i], 1) : unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            m_Old[i] ? setenv(kNames[i], m_Old[i]->c_str(), 1) : unsetenv(kNames[i]);
        }
    }

private:
    // The order must match the constructor's values array, since both are walked with the same
    // index.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> m_Old[3];
};

TEST(LanguageTest, DeviceLanguageComesFromTheLocaleAndANewComponentStartsInIt) {
    struct Case {
        const char* All;
        const char* Messages;
        const char* Lang;
        Language Device;
        Language Start;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. An empty variable is passed over, as in
    // the third case, but "C" is not: it ends the search with Unspecified even though LANG says
    // German. A new component then starts in English.
    for (const Case& c : {
             Case{nullptr, nullptr, "ko_KR.UTF-8", Language::Korean, Language::Korean},
             Case{"zh_TW.UTF-8", "de_DE", "ko_KR", Language::ChineseTraditional, Language::ChineseTraditional},
             Case{"", "ja_JP", "ko_KR", Language::Japanese, Language::Japanese},
             Case{nullptr, nullptr, "fr_FR@euro", Language::French, Language::French},
             Case{"C", nullptr, "de_DE", Language::Unspecified, Language::English},
             Case{nullptr, nullptr, nullptr, Language::Unspecified, Language::English},
         }) {
        // Must be built before the two calls below, which depend on the variables; its destructor
        // restores them at the end of each pass.
        LocaleEnvironment environment(c.All, c.Messages, c.Lang);
        EXPECT_EQ(LocalizationComponent::SystemLanguage(), c.Device) << (c.Lang ? c.Lang : "-");
        EXPECT_EQ(LocalizationComponent().GetLanguage(), c.Start) << (c.Lang ? c.Lang : "-");
    }
}

} // namespace
} // namespace rb::framework::testing
