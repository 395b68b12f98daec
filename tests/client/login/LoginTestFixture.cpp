/*
 * Sets up what the login tests need around the client: a local HTTP service with prepared answers,
 * the framework components published through GameEntry, the message box and name panel from their
 * assets, and the procedures driven by the engine's frames. A test sets the service's answers,
 * calls EnterLogin and runs frames until something holds; server messages can also be injected as
 * events, without a connection. Much of this state is global, so TearDown undoes it. The service
 * answers on threads of its own, and one mutex guards the answers and the records of requests.
 */
#include "LoginTestFixture.h"

#include <unistd.h>

#include "baseMsg.pb.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/StageLoader.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkRegistry.h"
#include "game.pb.h"
#include "login/LoginComponents.h"
#include "login/PlayerData.h"
#include "login/ProcedureLogin.h"
#include "login/UISetNamePanel.h"
#include "login/VersionInfo.h"
#include "lua/LuaComponents.h"
#include "net/ClientAPI.h"
#include "net/EventArgs.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "shell/StageWebRequestAgentHelperCustom.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
#include "world/ProcedureGame.h"

namespace rb::test {

namespace {

// Packs a text as a two-byte length, low byte first, followed by its bytes: "Name" becomes 04 00
// and four letters. The length counts bytes and not characters, so a Chinese character in UTF-8
// counts as three, and it must fit in 16 bits.
std::string Str(const std::string& text) {
    return std::string{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} + text;
}

// The loaded template is itself an object, so it is destroyed once copied and only the copy stays.
// A failed assertion leaves this helper only, which is why SetUp checks the instances again.
void Instantiate(const std::string& assetName) {
    engine::GameObject* original = engine::StageLoader::LoadTemplate(assetName);
    ASSERT_NE(original, nullptr) << assetName;
    engine::Object::Instantiate(original);
    engine::Object::Destroy(original);
}

} // namespace

LoginServiceStub::LoginServiceStub() {
    for (const char* path : {"/srvinfo", "/login"}) {
        m_Server.Post(path, [this, path](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_Mutex);
            m_Requests.emplace_back(path, request.body);
            m_ContentTypes.push_back(request.get_header_value("Content-Type"));
            const auto it = m_Answers.find(path);
            // A path with no answer set gives 404 and an empty body. Both branches yield a
            // temporary pair, which the reference keeps alive to the end of the handler.
            const auto& [status, body] = it != m_Answers.end() ? it->second : std::pair<int, std::string>{404, ""};
            response.status = status;
            response.set_content(body, "application/json");
        });
    }
    // The system picks a free port, so several test processes can run side by side. Binding before
    // the thread starts makes the port known at once.
    m_Port = m_Server.bind_to_any_port("127.0.0.1");
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    // The constructor returns only when the server runs, so the first request finds it and the
    // destructor has a running server to stop.
    while (!m_Server.is_running()) {
        std::this_thread::yield();
    }
}

LoginServiceStub::~LoginServiceStub() {
    // stop makes the listening call return; without it the join would wait forever.
    m_Server.stop();
    m_Thread.join();
}

void LoginServiceStub::Answer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(m_Mutex);
    m_Answers[path] = {status, std::move(body)};
}

std::vector<std::pair<std::string, std::string>> LoginServiceStub::Requests() const {
    // The result is a copy made under the lock, so the caller can walk through it while further
    // requests come in.
    std::lock_guard lock(m_Mutex);
    return m_Requests;
}

std::string LoginServiceStub::ContentType(std::size_t index) const {
    // The index is the same as in Requests, because the handler adds to both lists under one lock.
    // An index past the end gives an empty string.
    std::lock_guard lock(m_Mutex);
    return index < m_ContentTypes.size() ? m_ContentTypes[index] : std::string();
}

void LoginTestFixture::SetUp() {
    engine::Engine::Reset(std::make_shared<engine::ManualClock>(0.0));
    // Process id and test name keep parallel runs apart. The folder is still removed first, as an
    // aborted run with the same id may have left files behind.
    m_Folder = std::filesystem::temp_directory_path() / ("rb-login-" + std::to_string(::getpid()) + "-" +
                                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Folder);
    engine::Application::SetPersistentDataPath(m_Folder.string());
    // Records the addresses the client wants to open, so no browser starts, and reports success.
    engine::Application::SetUrlOpener([this](const std::string& url) {
        m_OpenedUrls.push_back(url);
        return true;
    });
    RegisterGameUIComponents();
    RegisterLoginComponents();
    RegisterLuaComponents();
    // The helper is created by its type name, so the type is registered and the name set before
    // Wire hands the component to the registry.
    StageWebRequestAgentHelperCustom::RegisterType();
    m_WebRequest.m_WebRequestAgentHelperTypeName = StageWebRequestAgentHelperCustom::TypeName;
    Wire();
    // The framework is updated before the procedures in each frame. The procedures exist only
    // after EnterLogin, hence the check.
    engine::Engine::AddHook(engine::FramePhase::AfterLate, [this] {
        framework::FrameworkRegistry::Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
        if (m_Procedures) {
            m_Procedures->Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
        }
    });
    Instantiate("Assets/ProjectRes/UI/MessageBox.mold");
    Instantiate("Assets/ProjectRes/UI/UISetNamePanel.mold");
    engine::Engine::RunFrames(1);
    ASSERT_NE(MessageBox::Instance(), nullptr);
    // Wired a second time because the message box exists only now; the first call had to leave
    // GameEntry::MsgBox alone. Wire therefore has to bear being repeated.
    Wire();
    ASSERT_NE(UISetNamePanel::Instance(), nullptr);

    // Two entries that could both seem to fit version 1.0.0. Only the exact one leads to the stub,
    // so a login that reaches the stub also shows that the whole version was compared.
    engine::Resources::SetOverride("VersionInfo", R"({"GameVersion": "1.0.0", "AllowVers": [
        {"Ver": "1.0", "Login": "127.0.0.1:1"}, {"Ver": "1.0.0", "Login": ")" +
                                                      m_Service.Address() + R"("}]})");
    // Drops version data read earlier, so that the override set above is used.
    ConfigData::VersionInfo::Reset();
    ClientAPI::Reset();
}

void LoginTestFixture::Wire() {
    for (framework::FrameworkComponent* component : std::initializer_list<framework::FrameworkComponent*>{
             &m_Events, &m_Localization, &m_Network, &m_Setting, &m_WebRequest}) {
        framework::FrameworkRegistry::Register(component);
    }
    GameEntry::Event = &m_Events;
    GameEntry::Localization = &m_Localization;
    GameEntry::Network = &m_Network;
    GameEntry::Setting = &m_Setting;
    GameEntry::WebRequest = &m_WebRequest;
    if (MessageBox::Instance() != nullptr) {
        GameEntry::MsgBox = MessageBox::Instance()->msgBox;
    }
}

void LoginTestFixture::TearDown() {
    // The procedures go first, while the network and web request components they use still work.
    // Those are shut down next, and only then are the global pointers to them cleared.
    m_Procedures.reset();
    m_Network.Shutdown();
    m_WebRequest.Shutdown();
    GameEntry::ClearProperties();
    engine::Engine::Reset();
    framework::FrameworkRegistry::Clear();
    PlayerData::SetInstance(nullptr);
    ClientAPI::Reset();
    ConfigData::VersionInfo::Reset();
    engine::Resources::ClearOverrides();
    DeploymentSettings::Clear();
    engine::Application::ResetForTests();
    std::filesystem::remove_all(m_Folder);
}

void LoginTestFixture::EnterLogin() {
    // A test may enter the login again. The old procedures, their open web requests and the "main"
    // channel are removed first, so that no late answer reaches the new procedure and the channel
    // name is free.
    if (m_Procedures) {
        m_Procedures.reset();
        m_WebRequest.RemoveAllWebRequests();
        m_Network.DestroyNetworkChannel("main");
    }
    std::vector<std::unique_ptr<framework::ProcedureBase>> procedures;
    // Both procedures are registered, as a successful login moves on to the game; InGame checks
    // for that.
    procedures.push_back(std::make_unique<ProcedureLogin>());
    procedures.push_back(std::make_unique<ProcedureGame>());
    m_Procedures = std::make_unique<framework::ProcedureManager>();
    ASSERT_TRUE(m_Procedures->Initialize(std::move(procedures)));
    ASSERT_TRUE(m_Procedures->StartProcedure<ProcedureLogin>());
}

// Needs EnterLogin first, since there is no procedure manager before it.
ProcedureLogin& LoginTestFixture::Login() const {
    return *m_Procedures->GetProcedure<ProcedureLogin>();
}

bool LoginTestFixture::InGame() const {
    return dynamic_cast<ProcedureGame*>(m_Procedures->CurrentProcedure()) != nullptr;
}

// The limit is in real seconds, because the HTTP answers come from another thread and do not
// follow the manual clock.
bool LoginTestFixture::RunUntil(const std::function<bool()>& condition, double seconds) {
    return engine::Engine::RunUntilReal(condition, seconds);
}

// Fire queues the event, so frames have to run before a handler sees it. std::any remembers the
// exact type put in, here a shared_ptr to the base Message, so a receiver must ask for that type
// and cast down afterwards.
void LoginTestFixture::Deliver(int id, std::shared_ptr<google::protobuf::Message> message) {
    m_Events.Fire(nullptr, std::make_shared<EventArgs>(id, std::any(std::move(message))));
    engine::Engine::RunFrames(2);
}

// One property, written as name, type and value, each with its length in front; num has to match
// the number of such triples.
void LoginTestFixture::DeliverPlayerData(const std::string& name) {
    auto msg = std::make_shared<ptm::MRolePropsSyncClient>();
    msg->set_entityid(77);
    msg->set_entitydbid(5);
    msg->set_num(1);
    msg->set_data(Str("Name") + Str("string") + Str(name));
    Deliver(ptm::Cmd_MRolePropsSyncClient, msg);
}

void LoginTestFixture::DeliverSetNameResp(int err, const std::string& name) {
    auto msg = std::make_shared<ptm::SetNameResp>();
    msg->set_err(static_cast<ptm::ESrvErrCode>(err));
    msg->set_playername(name);
    Deliver(ptm::Cmd_SetNameResp, msg);
}

// The text is compared only while the box is shown, because a closed box may still hold its last
// content.
bool LoginTestFixture::BoxShows(const std::string& content) {
    return GameEntry::MsgBox->IsShow() && GameEntry::MsgBox->content->GetText() == content;
}

UISetNamePanel& LoginTestFixture::Panel() {
    return *UISetNamePanel::Instance();
}

bool LoginTestFixture::PanelShown() {
    return Panel().rootPanel->ActiveInHierarchy();
}

// Login takes two steps: /srvinfo names the login address, which points back to this same stub,
// and /login gives the answer under test. Only the second varies between tests.
void LoginTestFixture::AnswerLogin(int status, const std::string& body) {
    m_Service.Answer("/srvinfo", 200, R"({"Error": 0, "Login": ")" + m_Service.Address() + R"("})");
    m_Service.Answer("/login", status, body);
}

} // namespace rb::test
