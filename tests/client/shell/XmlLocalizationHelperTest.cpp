#include "shell/XmlLocalizationHelper.h"

#include "engine/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using rb::XmlLocalizationHelper;

namespace {

// A string table that refuses a key it already holds, as the localisation store does.
struct Table {
    // A vector rather than a map, so that the tests can compare the order in which the strings
    // arrived as well as their content.
    std::vector<std::pair<std::string, std::string>> Added;
    bool Parse(const std::string& language, const std::string& text) {
        return XmlLocalizationHelper::ParseData(language, text, [this](const std::string& k, const std::string& v) {
            for (const auto& [key, value] : Added) {
                if (key == k) {
                    return false;
                }
            }
            Added.emplace_back(k, v);
            return true;
        });
    }
};

using Strings = std::vector<std::pair<std::string, std::string>>;

TEST(XmlLocalizationHelperTest, ReadsEveryDictionaryOfTheCurrentLanguageOnly) {
    Table table;
    EXPECT_TRUE(table.Parse("ChineseSimplified", R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionaries>
  <Dictionary Language="English"><String Key="UIMsgBox.Disconnect" Value="Disconnected"/></Dictionary>
  <Dictionary Language="ChineseSimplified">
    <String Key="UIMsgBox.Disconnect" Value="网络连接已断开"/>
    <Comment Key="Ignored" Value="x"/>
    <String Key="A.B" Value=""/>
  </Dictionary>
  <Other Language="ChineseSimplified"><String Key="No" Value="no"/></Other>
  <Dictionary Language="ChineseSimplified"><String Key="C.D" Value="丙"/></Dictionary>
</Dictionaries>)"));
    // Both dictionaries of the language contribute, in document order, and an empty value is still
    // an entry. Elements other than String, and strings outside a Dictionary, leave no trace.
    EXPECT_EQ(table.Added, (Strings{{"UIMsgBox.Disconnect", "网络连接已断开"}, {"A.B", ""}, {"C.D", "丙"}}));
}

TEST(XmlLocalizationHelperTest, DuplicateKeyStopsWithFalseAndKeepsWhatWasAdded) {
    Table table;
    EXPECT_FALSE(table.Parse("English", R"(<Dictionaries><Dictionary Language="English">
        <String Key="K" Value="one"/><String Key="K" Value="two"/><String Key="L" Value="three"/>
        </Dictionary></Dictionaries>)"));
    // The second K is refused, so L after it is not read, while the K added before the refusal
    // stays: there is no rollback.
    EXPECT_EQ(table.Added, (Strings{{"K", "one"}}));
}

TEST(XmlLocalizationHelperTest, MalformedTextOrMissingAttributesFail) {
    const char* bad[] = {
        "<Dictionaries><Dictionary Language=\"English\"><String Key=\"K\" Value=\"v\"></Dictionary>",
        "not xml at all <",
        "",
        "<Other/>",
        "<Dictionaries><Dictionary><String Key=\"K\" Value=\"v\"/></Dictionary></Dictionaries>",
        "<Dictionaries><Dictionary Language=\"English\"><String Key=\"K\"/></Dictionary></Dictionaries>",
        "<Dictionaries><Dictionary Language=\"English\"><String Value=\"v\"/></Dictionary></Dictionaries>",
    };
    rb::engine::LogCapture log;
    for (const char* text : bad) {
        // A new table for each text, because K recurs in them and a refusal as a duplicate would
        // hide the real reason for the failure.
        Table table;
        EXPECT_FALSE(table.Parse("English", text)) << text;
    }
    // One capture spans the whole loop, so the total has to match the number of texts: one error
    // for each.
    EXPECT_EQ(log.Texts(rb::engine::LogLevel::Error).size(), std::size(bad));
}

} // namespace

namespace {

// Localisation keys of the shipped scenes and templates: the text of every Text component that holds a ".".
void CollectKeys(const nlohmann::json& objects, std::set<std::string>& keys) {
    for (const nlohmann::json& object : objects) {
        for (const nlohmann::json& component : object.value("components", nlohmann::json::array())) {
            const nlohmann::json fields = component.value("fields", nlohmann::json::object());
            if (component.value("type", "") == "Text" && fields.contains("Text") && fields["Text"].is_string() &&
                fields["Text"].get<std::string>().find('.') != std::string::npos) {
                keys.insert(fields["Text"].get<std::string>());
            }
        }
        CollectKeys(object.value("children", nlohmann::json::array()), keys);
    }
}

// The four shipped dictionaries read for their languages and hold the same keys, each with a text, among them
// the connection-lost text and every key a shipped scene or form shows.
TEST(XmlLocalizationHelperTest, ShippedDictionariesAgreeAndHoldEveryKeyTheShippedFormsUse) {
    const std::filesystem::path root = RB_ASSET_ROOT;
    std::map<std::string, std::map<std::string, std::string>> dictionaries;
    for (const std::string language : {"ChineseSimplified", "ChineseTraditional", "English", "Korean"}) {
        std::ifstream file(root / "ProjectRes" / "Localization" / (language + ".xml"));
        ASSERT_TRUE(file) << language;
        std::stringstream text;
        text << file.rdbuf();
        std::map<std::string, std::string>& strings = dictionaries[language];
        EXPECT_TRUE(XmlLocalizationHelper::ParseData(language, text.str(), [&](const auto& k, const auto& v) {
            return strings.emplace(k, v).second;
        })) << language;
        for (const auto& [key, value] : strings) {
            EXPECT_FALSE(value.empty()) << language << " " << key;
        }
    }
    // With the keys the client looks up as it runs.
    std::set<std::string> keys{"UIMsgBox.Disconnect", "UICasino.Win", "UICasino.Lose"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".mold" && extension != ".stage") {
            continue;
        }
        std::ifstream file(entry.path());
        const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << entry.path();
        CollectKeys(document.value("objects", nlohmann::json::array()), keys);
    }
    for (const auto& [language, strings] : dictionaries) {
        for (const std::string& key : keys) {
            EXPECT_EQ(strings.count(key), 1u) << language << " lacks " << key;
        }
        for (const auto& [key, value] : strings) {
            EXPECT_EQ(dictionaries["ChineseSimplified"].count(key), 1u) << key << " is only in some dictionaries";
        }
    }
}

} // namespace
