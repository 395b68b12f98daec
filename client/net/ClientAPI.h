#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Wire.h"
#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "framework/network/INetworkChannel.h"
#include "game.pb.h"

namespace rb {

// The one place the client sends messages to the gateway: a request operation per client-to-server message.
class ClientAPI {
public:
    static constexpr int MsgHeadSize = Wire::InnerHeadLength;
    // The deployment setting that carries the debug-command token (environment RINGBOARD_DEBUG_TOKEN).
    static constexpr const char* DebugTokenSetting = "DEBUG_TOKEN";
    static constexpr const char* DefaultDebugToken = "5731R^)%)!$wqzmcrt:ke";

    // Creating the singleton binds it to the channel named "main" at that moment.
    static ClientAPI& Instance();
    // Drops the singleton, so that the next Instance binds to a new channel "main".
    static void Reset();

    void SetCellID(std::uint64_t id) { cellID = id; }

    void RequestMineRank();
    void RequestPlayerStock();
    void RequestMove(const ptm::MoveReq& data);
    void RequestSetPlayerName(const std::string& name);
    void RequestEnterWorld();
    void RequestExitCell();
    void RequestThrowDice();
    void RequestBet(bool bBigNum, float money);
    void RequestStockPrices(const std::vector<std::uint64_t>& dbids);
    void ReuqestPlayerRent();
    void RequestBuyHouse(int nodeID);
    void RequestIntoNode(int nodeID);
    void RequestDebugAOIData();
    void RequestDebugCmd(const std::string& cmd);
    void RequestDebugCmd(const ptm::DebugCmd& data);
    void RequestRankBoard(int page);
    void RequestHourPrices(std::uint64_t stockID);
    void RequestDayPrices(std::uint64_t stockID);
    void RequestBuyStock(std::uint64_t stockID, int count);
    void RequestSellStock(std::uint64_t stockID, int count);
    void RequestAdReward();
    void RequestSearch(const std::string& key);
    void RequestBroken();

    // Sends a message to the server of the current cell, packed as an inner frame (Wire.h) into a SrvMsgTransport.
    void SendToServer(ptm::ECmd cmd, const google::protobuf::Message& message);

private:
    explicit ClientAPI(framework::INetworkChannel* channel) : mainChannel(channel) {}
    void Send(ptm::ECmd cmd, std::shared_ptr<google::protobuf::Message> message);
    template <class T>
    void SendEmpty(ptm::ECmd cmd) {
        Send(cmd, std::make_shared<T>());
    }
    static framework::INetworkChannel* MainChannel();
    static std::string DebugToken();

    static std::unique_ptr<ClientAPI> client;
    std::uint64_t cellID = 0;
    framework::INetworkChannel* mainChannel;
};

} // namespace rb
