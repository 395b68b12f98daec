/*
 * Checks how settings travel between memory and their file: what a save keeps, how damaged or
 * hand-written content is read, and what a failed save leaves behind. The tests share one pattern:
 * one component writes, or a stream puts raw bytes at FilePath(), and a fresh SettingComponent
 * then reads the result, so the values seen come from disk and not from memory. Errors are counted
 * through a LogCapture that must be alive when the failing call runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FrameworkFixture.h"
#include "engine/Log.h"
#include "framework/setting/SettingComponent.h"

namespace rb::framework::testing {
namespace {

using SettingComponentTest = FrameworkFixture;

TEST_F(SettingComponentTest, ValuesSurviveASaveAndAReloadAndUnsavedOnesDoNot) {
    {
        // The inner scope destroys this component before the reload, so the absence of "Unsaved"
        // also shows that destruction does not save.
        SettingComponent settings;
        settings.SetString("Setting.Language", "Korean");
        settings.SetInt("Count", -12);
        settings.SetBool("Setting.MusicMuted", true);
        settings.SetFloat("Setting.MusicVolume", 0.25f);
        settings.SetString("中文", "值");
        ASSERT_TRUE(settings.Save());
        settings.SetString("Unsaved", "x");
    }
    SettingComponent reloaded;
    EXPECT_EQ(reloaded.GetString("Setting.Language"), "Korean");
    EXPECT_EQ(reloaded.GetInt("Count"), -12);
    EXPECT_TRUE(reloaded.GetBool("Setting.MusicMuted"));
    EXPECT_FLOAT_EQ(reloaded.GetFloat("Setting.MusicVolume"), 0.25f);
    EXPECT_EQ(reloaded.GetString("中文"), "值");
    EXPECT_FALSE(reloaded.HasSetting("Unsaved"));
    EXPECT_EQ(reloaded.GetString("Missing", "fallback"), "fallback");
    EXPECT_FALSE(std::filesystem::exists(reloaded.FilePath() + ".tmp"));

    EXPECT_TRUE(reloaded.RemoveSetting("Count"));
    EXPECT_FALSE(reloaded.RemoveSetting("Count"));
    EXPECT_EQ(reloaded.GetInt("Setting.Language", 7), 7) << "text that is no number gives the default";
}

TEST_F(SettingComponentTest, ACorruptFileIsLoggedReadAsEmptyAndKeptAsideWhileTheNextSaveRepairsIt) {
    // The second case gives its length, 11 for four escaped bytes and seven letters, because a
    // plain C string would end at the leading zero byte.
    const std::string cases[] = {
        "{\"Setting.Language\": \"Eng", // truncated
        std::string("\x00\xff\x13\x27garbage", 11),
        "[\"Setting.Language\", \"English\"]",
        "",
        "{\"Setting.Language\": \"\xff\"}", // no UTF-8
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        SettingComponent settings;
        // Clears the copy kept from the previous case, so the comparison below can only match
        // bytes set aside in this one.
        std::filesystem::remove(settings.CorruptFilePath());
        { std::ofstream(settings.FilePath(), std::ios::binary) << text; }
        // The component was created before the file was written: the read, and with it the error,
        // comes with the first access, Count(). The capture has to start before that call.
        engine::LogCapture log;
        EXPECT_EQ(settings.Count(), 0);
        EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
        std::ifstream kept(settings.CorruptFilePath(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);

        settings.SetString("LastShowAdTime", "123");
        ASSERT_TRUE(settings.Save());
        SettingComponent reloaded;
        EXPECT_EQ(reloaded.GetString("LastShowAdTime"), "123");
        EXPECT_EQ(reloaded.Count(), 1);
    }
}

TEST_F(SettingComponentTest, ValuesWrittenByHandAsOtherKindsAreReadAsTheirTextAndKept) {
    SettingComponent settings;
    { std::ofstream(settings.FilePath()) << R"({"Setting.MusicVolume": 0.5, "Setting.MusicMuted": true, "Count": 3})"; }
    EXPECT_FLOAT_EQ(settings.GetFloat("Setting.MusicVolume"), 0.5f);
    EXPECT_TRUE(settings.GetBool("Setting.MusicMuted"));
    EXPECT_EQ(settings.GetInt("Count"), 3);
    // The save writes back values that were read but never set through the component, so Count
    // must still be 3 for a new reader.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(SettingComponent().GetInt("Count"), 3);
}

TEST_F(SettingComponentTest, AValueThatIsNotUtf8IsSavedReplacedInsteadOfThrowing) {
    SettingComponent settings;
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // "ea" of "ean" would become part of it.
    settings.SetString("Setting.Language", "Kor\xff" "ean");
    settings.SetString("LastShowAdTime", "123");
    ASSERT_TRUE(settings.Save());
    SettingComponent reloaded;
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: the one bad byte becomes
    // three and the text around it stays.
    EXPECT_EQ(reloaded.GetString("Setting.Language"), "Kor\xEF\xBF\xBD" "ean");
    EXPECT_EQ(reloaded.GetString("LastShowAdTime"), "123");
}

TEST_F(SettingComponentTest, ASaveThatCannotFinishLeavesTheOldFileWhole) {
    SettingComponent settings;
    settings.SetString("Setting.Language", "Korean");
    ASSERT_TRUE(settings.Save());
    // Save needs this path for its temporary file. A non-empty directory here can neither be
    // opened for writing nor be deleted by a plain std::filesystem::remove.
    const std::string temporary = settings.FilePath() + ".tmp";

    // The temporary file cannot be written, as when the disk is full or the process dies while writing.
    std::filesystem::create_directories(temporary + "/blocked");
    // This value stays in memory through the failed save, which is why the later save writes
    // French without its being set again.
    settings.SetString("Setting.Language", "French");
    {
        engine::LogCapture log;
        EXPECT_FALSE(settings.Save());
        EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    }
    EXPECT_EQ(SettingComponent().GetString("Setting.Language"), "Korean");

    // A half-written temporary file left by a crash is never read, and the next save replaces it.
    std::filesystem::remove_all(temporary);
    { std::ofstream(temporary) << "{\"Setting.Lang"; }
    EXPECT_EQ(SettingComponent().GetString("Setting.Language"), "Korean");
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(SettingComponent().GetString("Setting.Language"), "French");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

} // namespace
} // namespace rb::framework::testing
