#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/localization/LocalizationEvents.h"

namespace rb::framework::testing {
namespace {

using LocalizationComponentTest = FrameworkFixture;

TEST_F(LocalizationComponentTest, AddingAnExistingKeyIsRefusedAndKeepsTheFirstValue) {
    LocalizationComponent localization;
    EXPECT_TRUE(localization.AddRawString("UIMsgBox.Disconnect", "连接断开"));
    EXPECT_FALSE(localization.AddRawString("UIMsgBox.Disconnect", "other"));
    EXPECT_EQ(localization.GetRawString("UIMsgBox.Disconnect"), "连接断开");
    EXPECT_EQ(localization.GetString("Missing.Key"), "Missing.Key");
    EXPECT_EQ(localization.GetRawString("Missing.Key"), "");
    EXPECT_EQ(localization.DictionaryCount(), 1);
}

TEST(LanguageTest, NamesAndLocales) {
    for (Language language : {Language::ChineseSimplified, Language::ChineseTraditional, Language::English,
                              Language::Korean, Language::French, Language::German, Language::Japanese}) {
        EXPECT_EQ(ParseLanguage(LanguageName(language)), language);
    }
    EXPECT_EQ(ParseLanguage("english"), std::nullopt);
    EXPECT_EQ(ParseLanguage(""), std::nullopt);
    struct Case {
        const char* Locale;
        Language Expected;
    };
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
    bool ParseData(LocalizationComponent& manager, const std::string& text, const std::any& userData) override {
        SeenUserData = std::any_cast<int>(userData);
        return manager.AddRawString("Parsed", text.substr(0, 5)) && text.find("dup") == std::string::npos;
    }
    int SeenUserData = 0;
};

TEST_F(LocalizationComponentTest, ReadDataGoesThroughTheHelperAndReportsSuccessOrFailure) {
    auto* localization = m_Object->AddComponent<LocalizationComponent>();
    auto helper = std::make_unique<PrefixHelper>();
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
    EXPECT_TRUE(seen.empty());
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"ok Assets/Loc/English.xml 7", "fail Assets/Loc/Missing.xml"}));
    EXPECT_EQ(raw->SeenUserData, 7);
    EXPECT_EQ(localization->GetRawString("Parsed"), "hello");

    seen.clear();
    localization->RemoveAllRawStrings();
    localization->ReadData("Assets/Loc/Dup.xml", 9);
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"fail Assets/Loc/Dup.xml"}));
}

TEST_F(LocalizationComponentTest, DefaultHelperReadsKeyValueLines) {
    LocalizationComponent localization;
    EXPECT_TRUE(localization.ParseData("# comment\nA.B=一\r\n\nC=x=y\n"));
    EXPECT_EQ(localization.GetRawString("A.B"), "一");
    EXPECT_EQ(localization.GetRawString("C"), "x=y");
    EXPECT_FALSE(localization.ParseData("A.B=again\n"));
}

} // namespace
} // namespace rb::framework::testing
