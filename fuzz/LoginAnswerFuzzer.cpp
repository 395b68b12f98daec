// The login service's answers as the client's login procedure takes them: the first byte picks the "/login"
// or the "/srvinfo" answer, the rest is the body. No gateway or web request can follow from here (the harness
// gives the procedure neither), so a login answer must end in a box: the login failure with its restart, or
// the new version. An answer that leaves the player with nothing on the screen is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzLog.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/StageLoader.h"
#include "framework/FrameworkRegistry.h"
#include "framework/event/EventComponent.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/webrequest/WebRequestEvents.h"
#include "login/PlayerData.h"
#include "login/ProcedureLogin.h"
#include "login/VersionInfo.h"
#include "net/ClientAPI.h"
#include "app/ClientComponents.h"
#include "shell/GameEntry.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
#include "world/ProcedureGame.h"

namespace {

constexpr int kLoginSerial = 41;
constexpr int kSrvInfoSerial = 42;

bool BoxShown() {
    return (rb::GameEntry::MsgBox != nullptr && rb::GameEntry::MsgBox->IsShow()) ||
           (rb::MessageBox::Instance() != nullptr && rb::MessageBox::Instance()->msgBox != nullptr &&
            rb::MessageBox::Instance()->msgBox->IsShow());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rb::fuzz::SilenceConsole();
    rb::engine::Engine::Reset();
    rb::RegisterClientComponents();
    const auto data = std::filesystem::temp_directory_path() / ("rb-fuzz-login-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    rb::engine::Application::SetPersistentDataPath(data.string());
    // A new-version box opens its address only when clicked; never a browser from here.
    rb::engine::Application::SetUrlOpener([](const std::string&) { return true; });
    rb::engine::Resources::SetOverride(
        "VersionInfo", R"({"GameVersion": "1.0.0", "AllowVers": [{"Ver": "1.0.0", "Login": "127.0.0.1:1"}]})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool login = data[0] & 1;
    rb::engine::Engine::Reset(std::make_shared<rb::engine::ManualClock>(0.0));
    rb::framework::FrameworkRegistry::Clear();
    rb::GameEntry::ClearProperties();
    rb::ConfigData::VersionInfo::Reset();
    rb::ClientAPI::Reset();
    rb::framework::EventComponent events;
    rb::framework::FrameworkRegistry::Register(&events);
    rb::GameEntry::Event = &events;
    if (rb::engine::GameObject* box = rb::engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/MessageBox.mold")) {
        rb::engine::Object::Instantiate(box);
        rb::engine::Object::Destroy(box);
    }
    const int hook = rb::engine::Engine::AddHook(rb::engine::FramePhase::AfterLate,
                                                 [] { rb::framework::FrameworkRegistry::Update(0.016f, 0.016f); });
    rb::engine::Engine::RunFrames(1);
    if (rb::MessageBox::Instance() == nullptr) {
        std::abort(); // the shipped box did not load: nothing below would mean anything
    }
    rb::GameEntry::MsgBox = rb::MessageBox::Instance()->msgBox;
    {
        auto procedures = std::make_unique<rb::framework::ProcedureManager>();
        std::vector<std::unique_ptr<rb::framework::ProcedureBase>> list;
        list.push_back(std::make_unique<rb::ProcedureLogin>());
        list.push_back(std::make_unique<rb::ProcedureGame>());
        if (!procedures->Initialize(std::move(list)) || !procedures->StartProcedure<rb::ProcedureLogin>()) {
            std::abort();
        }
        auto* procedure = procedures->GetProcedure<rb::ProcedureLogin>();
        procedure->loginReqSerialId = kLoginSerial;
        procedure->srvInfoReqSerialId = kSrvInfoSerial;

        auto answer = std::make_shared<rb::framework::WebRequestSuccessEventArgs>();
        answer->SerialId = login ? kLoginSerial : kSrvInfoSerial;
        answer->WebResponseBytes.assign(data + 1, data + size);
        events.FireNow(nullptr, *answer);
        rb::engine::Engine::RunFrames(2);
        if (login && !BoxShown()) {
            std::abort();
        }
    }
    rb::engine::Engine::RemoveHook(hook);
    rb::GameEntry::ClearProperties();
    rb::framework::FrameworkRegistry::Clear();
    rb::engine::Engine::Reset();
    rb::PlayerData::SetInstance(nullptr);
    return 0;
}
