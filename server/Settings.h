#pragma once

#include "server/gateway/FaultInjection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rb::server {

// Everything an operator may change. Defaults match what the shipped client sends, so the embedded server
// works out of the box; a settings file overrides any subset of them.
struct ServerSettings {
    std::string Host = "127.0.0.1";
    uint16_t LoginPort = 8088;
    uint16_t GatewayPort = 8089;
    // The gateway address the login hands to clients, "ip:port"; empty: the gateway's own. A gateway behind a
    // forwarded port is reached at another address than it binds.
    std::string LobbyAddr;
    // The web door (the page, its login service and its WebSocket to the gateway on one port): off unless asked.
    bool Web = false;
    uint16_t WebPort = 8090;
    // The page's folder (the web preset's build/web/page); nothing outside it is served.
    std::string WebRoot;
    std::string DatabasePath = "ringboard.db";
    std::string BoardPath; // empty: Assets/Scenes/Main.stage of the asset root
    uint64_t Seed = 1;
    int AiPlayers = 0;
    // Pawns one cell holds; arrivals beyond it go to another cell, so a turn reaches at most this many.
    size_t CellCapacity = 50;

    std::string LoginPassword = "qwbnek319284";
    std::string DebugToken = "5731R^)%)!$wqzmcrt:ke";
    // Debug commands change money and places; every client ships the token, so they are off unless a server
    // is started for debugging (--debug-commands, or the client's embedded server of offline play).
    bool DebugCommands = false;
    // Client versions served; empty serves every version.
    std::vector<std::string> Versions;
    std::string DownloadUrl = "http://127.0.0.1/ringboard/download";

    int64_t TokenLifetimeMs = 10 * 60 * 1000;
    int64_t HeartbeatTimeoutMs = 90 * 1000; // three missed 30-second heartbeats
    int64_t VerifyTimeoutMs = 10 * 1000;    // a connection that has not verified by then is closed
    // A login-service connection open longer than this is closed, however slowly it is still sending.
    int64_t LoginConnectionTimeoutMs = 5 * 1000;
    // How long a write waits for another connection's lock. The game waits it out once per round, and every
    // player waits with it, so it is short: past it the round's writes are refused and its reads answered.
    int DatabaseBusyTimeoutMs = 100;
    uint32_t MaxFrameLength = 64 * 1024; // requests are tiny; anything larger is garbage
    size_t MaxPendingSendBytes = 16 * 1024 * 1024;
    // Threads the gateway spreads its connections over; 0: one per core.
    unsigned GatewayIoThreads = 0;
    // How long the frames for one connection gather before they go out in one write; 0 writes at once.
    int64_t FlushIntervalMs = 1;
    // How often at most the game takes the requests that came in (one round, one commit); 0 takes them as
    // soon as it is free. Under load a round then serves many requests with one commit and one hand-off to
    // each io thread, instead of a few with each.
    int64_t GameRoundMs = 1;

    double StartMoney = 5000;
    double MinDiceMoney = 100;
    double StockBasePrice = 10;
    double PriceStep = 0.005; // relative price move per share traded
    double SellFee = 0.01;
    int32_t MaxTradeCount = 10000;
    double AdRewardMoney = 500;
    uint32_t AdRewardLimit = 6;
    int64_t HouseOwnershipMs = 10 * 60 * 1000;
    uint32_t RankPageSize = 10;
    int64_t AiTurnIntervalMs = 3000;

    // The cluster (docs/server-scaling.md): empty for the one process of the development server; "game" for a
    // game process owning the cells of its index in the shard map, "gateway" for the processes' one door. Both
    // need DatabasePath on PostgreSQL and NatsUrl.
    std::string ClusterRole;
    int ClusterNode = 0;  // this game process's index, from 0
    int ClusterNodes = 1; // game processes in the shard map
    std::string NatsUrl;  // "nats://[token@]host:port"; holds the token, so it is read from a settings file
    // How long a game process may be silent before the gateway takes it for dead and drops its players.
    int64_t NodeSilenceMs = 1500;

    FaultSettings Faults; // off unless a developer asks for them
};

// The host to hand to clients for a bound host: a wildcard or a name is reached through the IPv4 loopback.
std::string AdvertisedHost(const std::string& host);

// Reads a JSON settings file over the defaults; false (with the reason in error) when unreadable or malformed.
bool LoadSettingsFile(const std::string& path, ServerSettings& settings, std::string& error);

} // namespace rb::server
