#include "server/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace rb::server {

namespace {

// A value of the wrong type, such as a string for a port, makes get throw; the catch in
// LoadSettingsFile turns that into an error text.
template <typename T>
void Take(const nlohmann::json& j, const char* key, T& out) {
    if (j.contains(key)) {
        out = j.at(key).get<T>();
    }
}

} // namespace

std::string AdvertisedHost(const std::string& host) {
    return host == "0.0.0.0" || host == "localhost" || host.empty() ? "127.0.0.1" : host;
}

bool LoadSettingsFile(const std::string& path, ServerSettings& s, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open settings file " + path;
        return false;
    }
    try {
        const auto j = nlohmann::json::parse(in);
        if (!j.is_object()) {
            error = "settings file " + path + " is not a JSON object";
            return false;
        }
        Take(j, "Host", s.Host);
        Take(j, "LoginPort", s.LoginPort);
        Take(j, "GatewayPort", s.GatewayPort);
        Take(j, "LobbyAddr", s.LobbyAddr);
        Take(j, "Web", s.Web);
        Take(j, "WebPort", s.WebPort);
        Take(j, "WebRoot", s.WebRoot);
        Take(j, "DatabasePath", s.DatabasePath);
        Take(j, "BoardPath", s.BoardPath);
        Take(j, "Seed", s.Seed);
        Take(j, "AiPlayers", s.AiPlayers);
        Take(j, "CellCapacity", s.CellCapacity);
        Take(j, "LoginPassword", s.LoginPassword);
        Take(j, "DebugToken", s.DebugToken);
        Take(j, "DebugCommands", s.DebugCommands);
        Take(j, "Versions", s.Versions);
        Take(j, "DownloadUrl", s.DownloadUrl);
        Take(j, "TokenLifetimeMs", s.TokenLifetimeMs);
        Take(j, "HeartbeatTimeoutMs", s.HeartbeatTimeoutMs);
        Take(j, "VerifyTimeoutMs", s.VerifyTimeoutMs);
        Take(j, "LoginConnectionTimeoutMs", s.LoginConnectionTimeoutMs);
        Take(j, "DatabaseBusyTimeoutMs", s.DatabaseBusyTimeoutMs);
        Take(j, "MaxFrameLength", s.MaxFrameLength);
        Take(j, "GatewayIoThreads", s.GatewayIoThreads);
        Take(j, "FlushIntervalMs", s.FlushIntervalMs);
        Take(j, "GameRoundMs", s.GameRoundMs);
        Take(j, "StartMoney", s.StartMoney);
        Take(j, "StockBasePrice", s.StockBasePrice);
        Take(j, "AdRewardMoney", s.AdRewardMoney);
        Take(j, "AdRewardLimit", s.AdRewardLimit);
        Take(j, "HouseOwnershipMs", s.HouseOwnershipMs);
        Take(j, "AiTurnIntervalMs", s.AiTurnIntervalMs);
        Take(j, "ClusterRole", s.ClusterRole);
        Take(j, "ClusterNode", s.ClusterNode);
        Take(j, "ClusterNodes", s.ClusterNodes);
        Take(j, "NatsUrl", s.NatsUrl);
        Take(j, "NodeSilenceMs", s.NodeSilenceMs);
        Take(j, "FaultDelayMs", s.Faults.DelayMs);
        Take(j, "FaultDropMessage", s.Faults.DropMessage);
        Take(j, "FaultDropAt", s.Faults.DropAt);
        Take(j, "FaultCutMessage", s.Faults.CutMessage);
        Take(j, "FaultCutAt", s.Faults.CutAt);
        Take(j, "FaultLoginStatus", s.Faults.LoginStatus);
    } catch (const std::exception& e) {
        error = "settings file " + path + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace rb::server
