/*
 * Checks that a crashing process leaves a readable report in the persistent data folder, and which
 * application ids are accepted. The crash runs in the child process of a death test, so the parent
 * survives and reads the report from disk afterwards. Both sides share nothing but that folder,
 * which is set before the crash.
 */
#include "shell/CrashReporter.h"

#include "engine/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

using rb::CrashReporter;
namespace fs = std::filesystem;

namespace {

// Gives a test its own empty folder, named after process and test so that parallel runs do not mix
// their reports, and removes it afterwards.
class CrashReporterTest : public testing::Test {
protected:
    void SetUp() override {
        m_Folder = fs::temp_directory_path() / ("rb-crash-" + std::to_string(::getpid()) + "-" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        rb::engine::Application::SetPersistentDataPath(m_Folder.string());
    }
    void TearDown() override {
        rb::engine::Application::ResetForTests();
        fs::remove_all(m_Folder);
    }
    // Returns the text of the single report. With none it returns an empty string, so the searches
    // in the caller fail as well.
    std::string OnlyReport() {
        std::string text;
        int count = 0;
        for (const auto& entry : fs::directory_iterator(m_Folder)) {
            // rfind with position 0 can match just at the start, which makes this a prefix test;
            // other files are ignored.
            if (entry.path().filename().string().rfind("crash-", 0) == 0) {
                std::ifstream in(entry.path());
                std::stringstream all;
                all << in.rdbuf();
                text = all.str();
                ++count;
            }
        }
        EXPECT_EQ(count, 1);
        return text;
    }

    fs::path m_Folder;
};

TEST_F(CrashReporterTest, AnUncaughtExceptionLeavesOneReportWithTheIdAndTheReason) {
    // An exception leaving a thread's function ends the process through std::terminate. The empty
    // pattern accepts whatever the dying child prints.
    EXPECT_DEATH(
        {
            CrashReporter::Init("0a1b2c3d4e", false, true);
            // Off the test's thread, where nothing catches it.
            std::thread([] { throw std::runtime_error("dice table broke"); }).join();
        },
        "");
    const std::string report = OnlyReport();
    EXPECT_NE(report.find("Application id: 0a1b2c3d4e"), std::string::npos) << report;
    EXPECT_NE(report.find("Reason: uncaught exception: dice table broke"), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:"), std::string::npos);
}

TEST_F(CrashReporterTest, AFatalSignalIsReportedByName) {
    EXPECT_DEATH(
        {
            CrashReporter::Init("", false, true);
            std::raise(SIGFPE);
        },
        "");
    const std::string report = OnlyReport();
    // An empty id does not prevent the report; a placeholder text takes its place.
    EXPECT_NE(report.find("Application id: (not configured)"), std::string::npos) << report;
    EXPECT_NE(report.find("SIGFPE"), std::string::npos) << report;
}

// Covers both letter cases, nine and eleven characters, ten with a non-hexadecimal letter, and the
// empty string.
TEST(CrashReporterIdTest, OnlyTenHexadecimalCharactersAreAnId) {
    EXPECT_TRUE(CrashReporter::IsValidAppId("0123456789"));
    EXPECT_TRUE(CrashReporter::IsValidAppId("abcdefABCD"));
    EXPECT_FALSE(CrashReporter::IsValidAppId("012345678"));
    EXPECT_FALSE(CrashReporter::IsValidAppId("0123456789a"));
    EXPECT_FALSE(CrashReporter::IsValidAppId("01234567zz"));
    EXPECT_FALSE(CrashReporter::IsValidAppId(""));
}

} // namespace
