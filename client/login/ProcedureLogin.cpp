#include "login/ProcedureLogin.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__
#include <sha2.h>
#else
#include <openssl/evp.h>
#endif

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "framework/network/INetworkChannel.h"
#include "framework/network/NetworkComponent.h"
#include "framework/network/NetworkEvents.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/webrequest/WebRequestComponent.h"
#include "framework/webrequest/WebRequestEvents.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "login/UISetNamePanel.h"
#include "login/VersionInfo.h"
#include "net/ClientAPI.h"
#include "net/NetworkChannelHelper.h"
#include "net/ProtoPacket.h"
#include "rpcMsg.pb.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
#include "world/ProcedureGame.h"

namespace rb {

namespace {

// A response body as a JSON object; none (and logged) when it is not one.
std::optional<nlohmann::json> ParseResponse(const std::vector<std::uint8_t>& bytes, const char* what) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object either. The single test below therefore catches both broken text and well-formed JSON
    // of another kind, such as [1].
    nlohmann::json body = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!body.is_object()) {
        engine::Log::Error(std::string(what) + ": the response is not a JSON object");
        return std::nullopt;
    }
    return body;
}

// A member of the expected kind, or the default when it is missing; none (and logged) when it has another kind.
template <class T>
std::optional<T> Member(const nlohmann::json& body, const char* key, const char* what) {
    const auto it = body.find(key);
    // An explicit null counts as missing. A login answer without Result thus reads as 0 and takes
    // the success path, where an absent LobbyAddr becomes an empty string that ConnectGateway
    // refuses.
    if (it == body.end() || it->is_null()) {
        return T{};
    }
    // bool is an integral type in C++, so it is excluded by name and read by the checked getter in
    // the other branch.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // The JSON reader would cut 1.5 to 1 and wrap -1 to a huge user id; neither is a value of the field.
        if (it->is_number_unsigned() && it->template get<std::uint64_t>() <= std::numeric_limits<T>::max()) {
            return static_cast<T>(it->template get<std::uint64_t>());
        }
        // The parser stores non-negative integers as unsigned, so what gets here is negative and
        // needs just the lower bound checked. For int, -5 passes, while -3000000000 lies below
        // -2147483648 and falls through to the error.
        if (std::is_signed_v<T> && it->is_number_integer() && !it->is_number_unsigned() &&
            it->template get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
            return static_cast<T>(it->template get<std::int64_t>());
        }
    } else {
        try {
            // The getter throws when the JSON kind does not fit T, for example a number where a
            // string is wanted. The empty handler lets control reach the log line shared with the
            // integer branch.
            return it->template get<T>();
        } catch (const nlohmann::json::exception&) {
        }
    }
    engine::Log::Error(std::string(what) + ": " + key + " has the wrong kind of value");
    return std::nullopt;
}

// A decimal port, 1 to 65535, and nothing else; 0 when the text is not one.
int ParsePort(const std::string& text) {
    int port = 0;
    // The parse must consume the whole text: "8088x" stops early and gives 0, and an empty text
    // reports an error. "70000" fits an int but fails the range test that follows.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc{} && end == text.data() + text.size() && port > 0 && port <= 65535 ? port : 0;
}

// Only a host and a port: the answer must not be able to change the path or add a user to the login URL.
bool IsHostAndPort(const std::string& address) {
    // Splitting at the last colon leaves any earlier one inside the host part, where the character
    // test refuses it: "a:1:2" gives the host "a:1" and fails. A colon at position 0 means an
    // empty host.
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const auto hostEnd = address.begin() + static_cast<std::ptrdiff_t>(colon);
    // The parameter is unsigned char because isalnum is undefined for negative values, which a
    // plain char may hold for bytes above 127.
    return std::all_of(address.begin(), hostEnd,
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '.' || c == '-'; }) &&
           ParsePort(address.substr(colon + 1)) != 0;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

std::string ProcedureLogin::UserIdentifier() {
    const std::string device = engine::Application::DeviceUniqueIdentifier();
#ifdef __EMSCRIPTEN__
    // The browser build has no OpenSSL; libmd's SHA-256 is the same digest.
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const unsigned int length = SHA256_DIGEST_LENGTH;
    SHA2_CTX context;
    SHA256Init(&context);
    SHA256Update(&context, reinterpret_cast<const std::uint8_t*>(device.data()), device.size());
    SHA256Final(digest, &context);
#else
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(device.data(), device.size(), digest, &length, EVP_sha256(), nullptr);
#endif
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

std::string ProcedureLogin::LoginBody(const std::string& user, const std::string& password,
                                      const std::string& clientVer) {
    // The ordered variant keeps the keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json body;
    body["User"] = user;
    body["Password"] = password;
    body["Token"] = nullptr;
    body["Channel"] = nullptr;
    body["ClientVer"] = clientVer;
    body["Data"] = nullptr;
    // The password comes from the deployment's environment; a byte that is not UTF-8 must not throw through the
    // frame loop. It is sent replaced, and the service refuses it like any wrong password.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string ProcedureLogin::CleanDownloadUrl(const std::string& downloadUrl) {
    std::string url = downloadUrl;
    // Quotes are blanked before the trim so that a pair around the whole address disappears with
    // the white space. A quote in the middle stays behind as a space.
    for (char& c : url) {
        if (c == '"') {
            c = ' ';
        }
    }
    static constexpr const char* space = " \t\r\n\v\f";
    const auto first = url.find_first_not_of(space);
    // Text made up of blanks and quotes ends here as an empty address; substr would throw if given
    // npos as its start.
    if (first == std::string::npos) {
        return {};
    }
    // Both positions are inclusive, hence the + 1: for " ab " they are 1 and 2, which gives a
    // length of 2.
    return url.substr(first, url.find_last_not_of(space) - first + 1);
}

void ProcedureLogin::OnEnter(framework::ProcedureManager& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    bLoginSuccessed = false;
    bSetName = false;
    PlayerData::InitData();
    SrvAddr = DeploymentSettings::Get(SrvAddrSetting, DefaultSrvAddr);

    eventHelper.On(framework::NetworkConnectedEventArgs::EventId, this, &ProcedureLogin::OnConnected);
    eventHelper.On(ptm::Cmd_ClientVertifySucceedRet, this, &ProcedureLogin::OnVerified);
    eventHelper.On(ptm::Cmd_MRolePropsSyncClient, this, &ProcedureLogin::OnPlayerData);
    eventHelper.On(ptm::Cmd_SrvTimeRes, this, &ProcedureLogin::OnLobbyReady);
    eventHelper.On(framework::WebRequestSuccessEventArgs::EventId, this, &ProcedureLogin::OnWebRequestSuccess);
    eventHelper.On(framework::WebRequestFailureEventArgs::EventId, this, &ProcedureLogin::OnWebRequestFailure);
    eventHelper.On(ptm::Cmd_SetNameResp, this, &ProcedureLogin::OnSetNameResp);

    RequestSrvInfo();
}

void ProcedureLogin::OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds,
                              float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    // The flags are set by separate messages, so testing them each frame makes their order of
    // arrival irrelevant.
    if (bLoginSuccessed && bSetName) {
        ChangeState<ProcedureGame>(procedureOwner);
    }
}

void ProcedureLogin::OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) {
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
    eventHelper.Destroy();
    UnloadSceneClear();
}

void ProcedureLogin::RequestSrvInfo() {
    const ConfigData::VersionInfo& version = ConfigData::VersionInfo::Instance();
    if (!version.IsLoaded()) {
        return; // already logged; there is nothing to log in with
    }
    if (GameEntry::WebRequest == nullptr) {
        engine::Log::Error("ProcedureLogin: no web request component");
        return;
    }
    // An unlisted version leaves the host empty; that request fails and the fallback login follows.
    const std::string url = "http://" + version.GetLoginAddress().value_or("") + "/srvinfo";
    // The id is kept so that the success and failure handlers can tell this answer from the
    // login's. For GameVersion 1.2 the body is {"Version":"1.2"}.
    srvInfoReqSerialId =
        GameEntry::WebRequest->AddWebRequest(url, Bytes("{\"Version\":\"" + version.GameVersion + "\"}"));
}

// Expects host and port alone, since the scheme and path are added here. The address comes either
// from a srvinfo answer that passed IsHostAndPort or from SrvAddr with the fallback port.
void ProcedureLogin::WebRequestLogin(const std::string& loginAddr) {
    if (GameEntry::WebRequest == nullptr) {
        engine::Log::Error("ProcedureLogin: no web request component");
        return;
    }
    const std::string body = LoginBody(UserIdentifier(), DeploymentSettings::Get(PasswordSetting, DefaultPassword),
                                       ConfigData::VersionInfo::Instance().GameVersion);
    loginReqSerialId = GameEntry::WebRequest->AddWebRequest("http://" + loginAddr + "/login", Bytes(body));
}

void ProcedureLogin::OnWebRequestSuccess(const framework::WebRequestSuccessEventArgs& args) {
    engine::Log::Info("OnWebRequestSuccess");
    // An answer that cannot be used is a failed login: the player gets the box and its restart, never a screen
    // that waits for ever. Each dead end has logged why.
    if (args.SerialId == loginReqSerialId) {
        if (!UseLoginResponse(args.WebResponseBytes)) {
            ShowLoginFailureBox();
        }
    } else if (args.SerialId == srvInfoReqSerialId) {
        if (!UseSrvInfoResponse(args.WebResponseBytes)) {
            ShowLoginFailureBox();
        }
    }
}

bool ProcedureLogin::UseLoginResponse(const std::vector<std::uint8_t>& bytes) {
    const auto body = ParseResponse(bytes, "login");
    if (!body) {
        return false;
    }
    const auto result = Member<int>(*body, "Result", "login");
    if (!result) {
        return false;
    }
    if (*result != 0) {
        const auto downloadUrl = Member<std::string>(*body, "DownloadUrl", "login");
        if (!downloadUrl) {
            return false;
        }
        ShowNewVersionBox(*downloadUrl);
        return true;
    }
    const auto uid = Member<std::uint64_t>(*body, "UID", "login");
    const auto token = Member<std::string>(*body, "Token", "login");
    const auto lobbyAddr = Member<std::string>(*body, "LobbyAddr", "login");
    if (!uid || !token || !lobbyAddr) {
        return false;
    }
    // Without them the gateway refuses the verification and the player would see the connection lost instead of
    // the failed login; no account is numbered 0.
    if (*uid == 0 || token->empty()) {
        engine::Log::Error(std::string("login: the answer has no ") + (*uid == 0 ? "UID" : "Token"));
        return false;
    }
    LoginData& login = PlayerData::Instance()->Login;
    login.UID = *uid;
    login.Token = *token;
    login.LobbyAddr = *lobbyAddr;
    return ConnectGateway(login.LobbyAddr);
}

bool ProcedureLogin::UseSrvInfoResponse(const std::vector<std::uint8_t>& bytes) {
    const auto body = ParseResponse(bytes, "srvinfo");
    if (!body) {
        return false;
    }
    const auto error = Member<int>(*body, "Error", "srvinfo");
    const auto login = Member<std::string>(*body, "Login", "srvinfo");
    if (!error || !login) {
        return false;
    }
    if (*error != 0) {
        engine::Log::Error(std::to_string(*error));
        return false;
    }
    if (!IsHostAndPort(*login)) {
        engine::Log::Error("srvinfo: Login is not a host:port address: " + engine::Log::Printable(*login));
        return false;
    }
    WebRequestLogin(*login);
    return true;
}

void ProcedureLogin::OnWebRequestFailure(const framework::WebRequestFailureEventArgs& args) {
    // The message may carry the service's own status line.
    if (args.SerialId == loginReqSerialId) {
        engine::Log::Error(engine::Log::Printable(args.ErrorMessage));
        ShowLoginFailureBox();
    } else if (args.SerialId == srvInfoReqSerialId) {
        engine::Log::Error(engine::Log::Printable(args.ErrorMessage));
        WebRequestLogin(SrvAddr + ":" + std::to_string(FallbackLoginPort));
    }
}

void ProcedureLogin::ShowLoginFailureBox() {
    if (GameEntry::MsgBox == nullptr) {
        engine::Log::Error("ProcedureLogin: no message box");
        return;
    }
    UIMsgBox::Param param;
    param.Content = "登入游戏失败,尝试重新连接...";
    param.OkCallback = [] {
        GameEntry::Restart();
        return false;
    };
    GameEntry::MsgBox->Show(std::move(param), false);
}

void ProcedureLogin::ShowNewVersionBox(const std::string& downloadUrl) {
    if (MessageBox::Instance() == nullptr) {
        engine::Log::Error("ProcedureLogin: no message box");
        return;
    }
    UIMsgBox::Param param;
    param.Content = "游戏有新的版本";
    // The callback runs after this method has returned, when the referenced string may be gone, so
    // it captures its own cleaned copy.
    param.OkCallback = [url = CleanDownloadUrl(downloadUrl)] {
        // Only an http or https address reaches the browser, and never through a shell.
        engine::Application::OpenURL(url);
        return false;
    };
    MessageBox::Instance()->Show(std::move(param));
}

// True means a connection attempt has begun; OnConnected carries on when it succeeds. The address
// is checked in full before the old channel is destroyed, so a refused address leaves that channel
// in place.
bool ProcedureLogin::ConnectGateway(const std::string& addr) {
    ClientAPI::Reset();
    // Exactly one colon is accepted: none leaves no port, and a second one, as in "a:1:2", is
    // refused before the text is split.
    const auto colon = addr.find(':');
    if (colon == std::string::npos || addr.find(':', colon + 1) != std::string::npos) {
        engine::Log::Error("error ip address " + engine::Log::Printable(addr));
        return false;
    }
    engine::Log::Warning(engine::Log::Printable(addr)); // the login service's text
    const std::string host = addr.substr(0, colon);
    const int port = ParsePort(addr.substr(colon + 1));
    // The parsed address is thrown away. inet_pton serves purely as a format check, and Connect
    // receives the host as text.
    in_addr ignored{};
    // The host must be an IPv4 literal: the address is never looked up by name.
    if (port == 0 || ::inet_pton(AF_INET, host.c_str(), &ignored) != 1) {
        engine::Log::Error("error ip address " + engine::Log::Printable(addr));
        return false;
    }
    if (GameEntry::Network == nullptr) {
        engine::Log::Error("ProcedureLogin: no network component");
        return false;
    }
    // A channel left by an earlier login would keep the name taken.
    GameEntry::Network->DestroyNetworkChannel("main");
    mainChannel = GameEntry::Network->CreateNetworkChannel("main", std::make_shared<NetworkChannelHelper>());
    if (mainChannel == nullptr) {
        return false; // logged by the network component
    }
    mainChannel->Connect(host, port);
    return true;
}

void ProcedureLogin::OnConnected(const framework::NetworkConnectedEventArgs& args) {
    if (mainChannel == nullptr || args.Channel != mainChannel) {
        return;
    }
    auto req = std::make_shared<ptm::ClientVertifyReq>();
    req->set_source(0);
    req->set_uid(PlayerData::Instance()->Login.UID);
    req->set_token(PlayerData::Instance()->Login.Token);
    mainChannel->Send(std::make_shared<ProtoPacket>(ptm::Cmd_ClientVertifyReq, std::move(req)));
}

// The verification's answer asks nothing of the client: the player data that follows it does the work.
void ProcedureLogin::OnVerified(const ptm::ClientVertifySucceedRet&) {}

void ProcedureLogin::OnPlayerData(const ptm::MRolePropsSyncClient& msg) {
    PlayerData& player = *PlayerData::Instance();
    player.EntityId = msg.entityid();
    player.EntityDBID = msg.entitydbid();
    player.Propertys.UpdateData(msg.num(), msg.data());
    UISetNamePanel* panel = UISetNamePanel::Instance();
    if (player.Propertys.Name.empty()) {
        if (panel == nullptr) {
            engine::Log::Error("ProcedureLogin: no naming panel");
            return;
        }
        panel->Show();
    } else {
        if (panel != nullptr) {
            panel->Hide();
        }
        bSetName = true;
    }
}

// The server time in it is not used.
void ProcedureLogin::OnLobbyReady(const ptm::SrvTimeRes&) {
    bLoginSuccessed = true;
}

void ProcedureLogin::OnSetNameResp(const ptm::SetNameResp& msg) {
    UISetNamePanel* panel = UISetNamePanel::Instance();
    if (msg.err() != 0) {
        if (panel != nullptr) {
            panel->ShowErrorTip(msg.err());
        }
        return;
    }
    if (panel != nullptr) {
        panel->Hide();
    }
    PlayerData::Instance()->Propertys.Name = msg.playername();
    bSetName = true;
}

} // namespace rb
