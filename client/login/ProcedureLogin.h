#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "baseMsg.pb.h"
#include "game.pb.h"
#include "net/EventHelper.h"
#include "rpcMsg.pb.h"
#include "shell/ProcedureBase.h"

namespace rb::framework {
class INetworkChannel;
struct NetworkConnectedEventArgs;
struct WebRequestFailureEventArgs;
struct WebRequestSuccessEventArgs;
} // namespace rb::framework

namespace rb {

// Logs in over HTTP, opens and verifies the gateway channel "main", lets a nameless player choose a name, and
// hands over to the game once the lobby is ready and the player has a name.
class ProcedureLogin : public ProcedureBase {
public:
    // Deployment settings: the login password (RINGBOARD_LOGIN_PASSWORD) and the host of the fallback login
    // (RINGBOARD_LOGIN_HOST).
    static constexpr const char* PasswordSetting = "LOGIN_PASSWORD";
    static constexpr const char* DefaultPassword = "qwbnek319284";
    static constexpr const char* SrvAddrSetting = "LOGIN_HOST";
    static constexpr const char* DefaultSrvAddr = "127.0.0.1";
    // The fallback login goes to this port of SrvAddr.
    static constexpr int FallbackLoginPort = 8088;

    void OnEnter(framework::ProcedureManager& procedureOwner) override;
    void OnUpdate(framework::ProcedureManager& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(framework::ProcedureManager& procedureOwner, bool isShutdown) override;

    // SHA-256 of the device's unique identifier, upper-case hex.
    static std::string UserIdentifier();
    // The login request body: all six keys in their order, the absent ones null.
    static std::string LoginBody(const std::string& user, const std::string& password, const std::string& clientVer);
    // The download address as the new-version box opens it: double quotes blanked, white space trimmed.
    static std::string CleanDownloadUrl(const std::string& downloadUrl);

    bool bLoginSuccessed = false;
    bool bSetName = false;
    framework::INetworkChannel* mainChannel = nullptr;
    EventHelper eventHelper;
    std::string SrvAddr;
    int loginReqSerialId = 0;
    int srvInfoReqSerialId = 0;

private:
    void RequestSrvInfo();
    void WebRequestLogin(const std::string& loginAddr);
    // Each answers false, having logged why, when the answer or the address cannot be used.
    bool UseLoginResponse(const std::vector<std::uint8_t>& bytes);
    bool UseSrvInfoResponse(const std::vector<std::uint8_t>& bytes);
    bool ConnectGateway(const std::string& addr);
    void ShowNewVersionBox(const std::string& downloadUrl);
    // "登入游戏失败,尝试重新连接...", whose OK restarts the client.
    void ShowLoginFailureBox();

    void OnConnected(const framework::NetworkConnectedEventArgs& args);
    void OnVerified(const ptm::ClientVertifySucceedRet& message);
    void OnPlayerData(const ptm::MRolePropsSyncClient& msg);
    void OnLobbyReady(const ptm::SrvTimeRes& message);
    void OnWebRequestSuccess(const framework::WebRequestSuccessEventArgs& args);
    void OnWebRequestFailure(const framework::WebRequestFailureEventArgs& args);
    void OnSetNameResp(const ptm::SetNameResp& msg);
};

} // namespace rb
