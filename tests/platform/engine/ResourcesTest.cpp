/*
 * Checks how names turn into files, addresses and identifiers, and which names are refused. The
 * fixture writes a small asset tree into a temporary folder and makes it the asset root, so
 * lookups run against real files. The application tests need no such tree: they replace the URL
 * opener, count quit callbacks and read a device identifier back after a reset. Application state
 * is shared by the whole process, so the tests reset it when they are done.
 */
#include "engine/Resources.h"
#include "engine/Application.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace rb::engine;

namespace {

class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // The fixture's own address goes into the folder name, which keeps fixtures alive at the
        // same time in one process apart.
        root = std::filesystem::temp_directory_path() /
               ("rb-resources-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(root / "Resources" / "Sub");
        Write("Resources/ClientMsgDef", "plain");
        Write("Resources/VersionInfo.json", "{\"v\":1}");
        Write("Resources/Sub/Note.txt", "note");
        Write("Resources/Sub/Note.bytes", "not this one");
        // This file really exists one level above Resources, so the refusal of "../Secret" further
        // down can't be explained by a missing file.
        Write("Secret.txt", "outside");
        Application::SetAssetRoot(root.string());
    }
    void TearDown() override {
        Resources::ClearOverrides();
        Application::ResetForTests();
        std::filesystem::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads it. The folder has to exist already, because ofstream does not create one.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }

    std::filesystem::path root;
};

TEST_F(ResourcesTest, TextsByNameWithOrWithoutTheirExtension) {
    EXPECT_EQ(Resources::LoadText("ClientMsgDef"), "plain");
    EXPECT_EQ(Resources::LoadText("VersionInfo"), "{\"v\":1}");
    EXPECT_EQ(Resources::LoadText("Sub/Note"), "note") << ".txt comes before .bytes";
    // The file of this name still holds its JSON text, so the next read shows that an override
    // wins over the file.
    Resources::SetOverride("VersionInfo", "override");
    EXPECT_EQ(Resources::LoadText("VersionInfo"), "override");

    LogCapture log;
    EXPECT_FALSE(Resources::LoadText("Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Resources: cannot read Missing"));
    for (const char* bad : {"../Secret", "/etc/passwd", ""}) {
        EXPECT_FALSE(Resources::LoadText(bad)) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Resources: bad name ") + bad)) << bad;
    }
}

TEST_F(ResourcesTest, AssetNamesResolveUnderTheRootOnly) {
    // The leading "Assets/" is replaced by the root. The file was not created, so resolving a name
    // does not depend on the file being there.
    EXPECT_EQ(Application::AssetPath("Assets/Scenes/Main.stage"), (root / "Scenes/Main.stage").string());
    LogCapture log;
    // In order: no "Assets/" prefix, a step up out of the root, an absolute path after the prefix,
    // and nothing after the prefix. Each gives an empty path and one error.
    for (const char* bad : {"Scenes/Main.stage", "Assets/../Secret.txt", "Assets//etc/passwd", "Assets/"}) {
        EXPECT_EQ(Application::AssetPath(bad), "") << bad;
    }
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 4u);
}

TEST(ApplicationTest, OnlyWebAddressesAreOpenedAndQuitCallbacksRunOnce) {
    Application::ResetForTests();
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* good : {"https://example.com/ad?id=1", "HTTP://example.com"}) {
        EXPECT_TRUE(Application::OpenURL(good)) << good;
    }
    // Two have a scheme other than http or https, two have no host, and one has a space in it.
    // None may reach the opener, so the count below stays at two.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "http:///x"}) {
        EXPECT_FALSE(Application::OpenURL(bad)) << bad;
    }
    EXPECT_EQ(opened.size(), 2u);

    int quits = 0;
    const int handle = Application::AddQuitCallback([&] { ++quits; });
    Application::AddQuitCallback([&] { quits += 10; });
    Application::RemoveQuitCallback(handle);
    // Only the callback adding 10 is left. The total would be 11 if the removed one still ran, and
    // 20 if the second Quit repeated the callbacks.
    Application::Quit();
    Application::Quit();
    EXPECT_EQ(quits, 10);
    EXPECT_TRUE(Application::QuitRequested());

    Application::SetDeviceUniqueIdentifier("device-1");
    EXPECT_EQ(Application::DeviceUniqueIdentifier(), "device-1");
    Application::ResetForTests();
}

TEST(ApplicationTest, TheDeviceIdentifierIsKeptInTheDataFolder) {
    const auto folder = std::filesystem::temp_directory_path() / "rb-device-id-test";
    // The folder name is fixed, so an identifier left by an interrupted run would otherwise be
    // read as the first one.
    std::filesystem::remove_all(folder);
    Application::ResetForTests();
    Application::SetPersistentDataPath(folder.string());
    const std::string first = Application::DeviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    // The reset stands for a restart. The path has to be set again before the identifier is asked
    // for, so that it is looked up in the same folder.
    Application::ResetForTests();
    Application::SetPersistentDataPath(folder.string());
    EXPECT_EQ(Application::DeviceUniqueIdentifier(), first) << "a new start reads the same id back";
    Application::ResetForTests();
    std::filesystem::remove_all(folder);
}

} // namespace
