#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/localization/Language.h"
#include "server/DevServer.h"
#include "support/InProcessServer.h"

namespace rb {
class UIMsgBox;
class UISetNamePanel;
} // namespace rb

namespace rb::test {

// The client as it ships, without a window: the start-up scene of build index 0 with every client component
// registered, on a manual clock, against the in-process development server over loopback HTTP and TCP.
class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The texts most tests assert are the Chinese ones; a test of the view in another language sets its own.
    framework::Language m_Language = framework::Language::ChineseSimplified;

    // Starts the server (on the clock given, else the system's); the shipped version resource is pointed at its
    // login service.
    void StartServer(server::ServerSettings settings = Settings(),
                     std::shared_ptr<const server::IClock> clock = nullptr);
    static server::ServerSettings Settings();
    // Loads the start-up scene and lets it run up to the login, in m_Language.
    void StartClient();
    // The version resource the client reads, logging in at loginAddr.
    static void SetVersionInfo(const std::string& gameVersion, const std::string& loginAddr);

    // Frames until the condition holds, bounded in wall time since the server is real.
    static bool RunUntil(const std::function<bool()>& condition, double seconds = 10.0);
    template <class T>
    static bool InProcedure();
    // The box is on screen with exactly this text.
    static bool BoxShows(const std::string& content);
    static UISetNamePanel* Panel();
    static bool PanelShown();
    // Types the name into the panel and presses its confirm button.
    static void EnterName(const std::string& name);

    std::filesystem::path m_Folder;
    std::unique_ptr<server::DevServer> m_Server;
    std::vector<std::string> m_OpenedUrls;
};

} // namespace rb::test

#include "framework/procedure/ProcedureComponent.h"
#include "shell/GameEntry.h"

template <class T>
bool rb::test::LoginFixture::InProcedure() {
    return GameEntry::Procedure != nullptr && dynamic_cast<T*>(GameEntry::Procedure->CurrentProcedure()) != nullptr;
}
