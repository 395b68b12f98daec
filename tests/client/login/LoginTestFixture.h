#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "framework/event/EventComponent.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/network/NetworkComponent.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/setting/SettingComponent.h"
#include "framework/webrequest/WebRequestComponent.h"

namespace google::protobuf {
class Message;
}

namespace rb {
class ProcedureLogin;
class UISetNamePanel;
class UIMsgBox;
} // namespace rb

namespace rb::test {

// A scripted login service on loopback: each path answers with the status and body a test sets, and every
// request body it got is kept.
class LoginServiceStub {
public:
    LoginServiceStub();
    ~LoginServiceStub();
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_Port); }
    void Answer(const std::string& path, int status, std::string body);
    // Path and body of every request, in arrival order.
    std::vector<std::pair<std::string, std::string>> Requests() const;
    std::string ContentType(std::size_t index) const;

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    mutable std::mutex m_Mutex;
    std::map<std::string, std::pair<int, std::string>> m_Answers;
    std::vector<std::pair<std::string, std::string>> m_Requests;
    std::vector<std::string> m_ContentTypes;
};

// The login procedure on a manual clock with the framework components it reaches, the shipped message-box and
// naming-panel templates, and a scripted login service. Gateway messages are fired as events, as the channel
// would.
class LoginTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The framework components registered and GameEntry pointing at them and at the scene's message box; a
    // restart's "new scene 0" is this again.
    void Wire();
    // Enters a fresh login procedure (in place of an earlier one).
    void EnterLogin();
    ProcedureLogin& Login() const;
    bool InGame() const;
    // Frames until the condition holds; bounded in wall time since the service is a real socket.
    static bool RunUntil(const std::function<bool()>& condition, double seconds = 5.0);
    // Fires a gateway message as the channel helper does, and delivers it.
    void Deliver(int id, std::shared_ptr<google::protobuf::Message> message);
    // Message 10004 for a player with this name.
    void DeliverPlayerData(const std::string& name);
    void DeliverSetNameResp(int err, const std::string& name);
    // The box of the scene is on screen with this text.
    static bool BoxShows(const std::string& content);
    static UISetNamePanel& Panel();
    static bool PanelShown();
    // srvinfo answers with the stub's own address, login with the given body.
    void AnswerLogin(int status, const std::string& body);
    std::size_t RequestCount() const { return m_Service.Requests().size(); }

    std::filesystem::path m_Folder;
    framework::EventComponent m_Events;
    framework::LocalizationComponent m_Localization;
    framework::NetworkComponent m_Network;
    framework::SettingComponent m_Setting;
    framework::WebRequestComponent m_WebRequest;
    std::unique_ptr<framework::ProcedureManager> m_Procedures;
    LoginServiceStub m_Service;
    std::vector<std::string> m_OpenedUrls;
};

} // namespace rb::test
