#include "net/ClientAPI.h"

#include "Wire.h"
#include "engine/Log.h"
#include "framework/network/NetworkComponent.h"
#include "net/ProtoPacket.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"

namespace rb {

std::unique_ptr<ClientAPI> ClientAPI::client;

// An instance made before the channel exists is bound to null and refuses each request until
// Reset. Reset also ends the references handed out here and drops the cell id, which starts again
// from 0.
ClientAPI& ClientAPI::Instance() {
    if (!client) {
        client.reset(new ClientAPI(MainChannel()));
    }
    return *client;
}

void ClientAPI::Reset() {
    client.reset();
}

framework::INetworkChannel* ClientAPI::MainChannel() {
    return GameEntry::Network != nullptr ? GameEntry::Network->GetNetworkChannel("main") : nullptr;
}

std::string ClientAPI::DebugToken() {
    return DeploymentSettings::Get(DebugTokenSetting, DefaultDebugToken);
}

// A refused message is logged and dropped; nothing is returned, so callers cannot tell.
void ClientAPI::Send(ptm::ECmd cmd, std::shared_ptr<google::protobuf::Message> message) {
    // The singleton may outlive its channel; a request through a channel that is gone must fail, not write
    // through a dangling pointer.
    if (mainChannel == nullptr || MainChannel() != mainChannel) {
        engine::Log::Error("ClientAPI: no network channel main for message " + std::to_string(cmd));
        return;
    }
    mainChannel->Send(std::make_shared<ProtoPacket>(cmd, std::move(message)));
}

void ClientAPI::SendToServer(ptm::ECmd cmd, const google::protobuf::Message& message) {
    auto transport = std::make_shared<ptm::SrvMsgTransport>();
    transport->set_cellid(cellID);
    transport->set_msgcontent(Wire::InnerFrame(static_cast<std::uint16_t>(cmd), message.SerializeAsString()));
    Send(ptm::Cmd_SrvMsgTransport, std::move(transport));
}

// The message type and the id given to SendEmpty are paired by hand; the compiler does not check
// that they belong together.
void ClientAPI::RequestMineRank() {
    SendEmpty<ptm::MineRankReq>(ptm::Cmd_MineRankReq);
}

void ClientAPI::RequestPlayerStock() {
    SendEmpty<ptm::PlayerStockReq>(ptm::Cmd_PlayerStockReq);
}

// The copy gives the packet a message of its own, so the caller may change or destroy data
// afterwards.
void ClientAPI::RequestMove(const ptm::MoveReq& data) {
    Send(ptm::Cmd_MoveReq, std::make_shared<ptm::MoveReq>(data));
}

void ClientAPI::RequestSetPlayerName(const std::string& name) {
    auto msg = std::make_shared<ptm::SetNameReq>();
    msg->set_playername(name);
    Send(ptm::Cmd_SetNameReq, std::move(msg));
}

void ClientAPI::RequestEnterWorld() {
    SendEmpty<ptm::EnterCellReq>(ptm::Cmd_EnterCellReq);
}

void ClientAPI::RequestExitCell() {
    SendEmpty<ptm::ExitCellReq>(ptm::Cmd_ExitCellReq);
}

void ClientAPI::RequestThrowDice() {
    SendEmpty<ptm::ThrowDiceReq>(ptm::Cmd_ThrowDiceReq);
}

void ClientAPI::RequestBet(bool bBigNum, float money) {
    auto msg = std::make_shared<ptm::BetReq>();
    msg->set_isbignum(bBigNum);
    msg->set_money(money);
    Send(ptm::Cmd_BetReq, std::move(msg));
}

void ClientAPI::RequestStockPrices(const std::vector<std::uint64_t>& dbids) {
    auto msg = std::make_shared<ptm::StockPriceReq>();
    // Order and duplicates are kept, and an empty list is still sent.
    msg->mutable_dbids()->Add(dbids.begin(), dbids.end());
    Send(ptm::Cmd_StockPriceReq, std::move(msg));
}

void ClientAPI::ReuqestPlayerRent() {
    SendEmpty<ptm::PlayerRentReq>(ptm::Cmd_PlayerRentReq);
}

void ClientAPI::RequestBuyHouse(int nodeID) {
    auto msg = std::make_shared<ptm::BuyHouseReq>();
    msg->set_nodeid(nodeID);
    Send(ptm::Cmd_BuyHouseReq, std::move(msg));
}

void ClientAPI::RequestIntoNode(int nodeID) {
    auto msg = std::make_shared<ptm::IntoNodeReq>();
    msg->set_nodeid(nodeID);
    Send(ptm::Cmd_IntoNodeReq, std::move(msg));
}

void ClientAPI::RequestDebugAOIData() {
    SendEmpty<ptm::DebugAOIReq>(ptm::Cmd_DebugAOIReq);
}

void ClientAPI::RequestDebugCmd(const std::string& cmd) {
    ptm::DebugCmd msg;
    msg.set_cmd(cmd);
    RequestDebugCmd(msg);
}

void ClientAPI::RequestDebugCmd(const ptm::DebugCmd& data) {
    // Works on a copy, so the caller's message stays as it was; a token already in it is replaced
    // in the copy.
    auto msg = std::make_shared<ptm::DebugCmd>(data);
    msg->set_token(DebugToken());
    Send(ptm::Cmd_DebugCmd, std::move(msg));
}

void ClientAPI::RequestRankBoard(int page) {
    auto msg = std::make_shared<ptm::RankBoardReq>();
    // The cast is to an unsigned type, so page must not be negative: -1 would go out as
    // 4294967295.
    msg->set_page(static_cast<std::uint32_t>(page));
    Send(ptm::Cmd_RankBoardReq, std::move(msg));
}

void ClientAPI::RequestHourPrices(std::uint64_t stockID) {
    auto msg = std::make_shared<ptm::StockHourHistroyReq>();
    msg->set_stockid(stockID);
    Send(ptm::Cmd_StockHourHistroyReq, std::move(msg));
}

void ClientAPI::RequestDayPrices(std::uint64_t stockID) {
    auto msg = std::make_shared<ptm::StockDayHistroyReq>();
    msg->set_stockid(stockID);
    Send(ptm::Cmd_StockDayHistroyReq, std::move(msg));
}

// The count goes out as given, with no range check here; the same holds for selling.
void ClientAPI::RequestBuyStock(std::uint64_t stockID, int count) {
    auto msg = std::make_shared<ptm::BuyStockReq>();
    msg->set_stockid(stockID);
    msg->set_count(count);
    Send(ptm::Cmd_BuyStockReq, std::move(msg));
}

void ClientAPI::RequestSellStock(std::uint64_t stockID, int count) {
    auto msg = std::make_shared<ptm::SellStockReq>();
    msg->set_stockid(stockID);
    msg->set_count(count);
    Send(ptm::Cmd_SellStockReq, std::move(msg));
}

void ClientAPI::RequestAdReward() {
    SendEmpty<ptm::AdRewardReq>(ptm::Cmd_AdRewardReq);
}

void ClientAPI::RequestSearch(const std::string& key) {
    auto msg = std::make_shared<ptm::SearchReq>();
    msg->set_key(key);
    Send(ptm::Cmd_SearchReq, std::move(msg));
}

void ClientAPI::RequestBroken() {
    SendEmpty<ptm::BrokenReq>(ptm::Cmd_BrokenReq);
}

} // namespace rb
