#pragma once

#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cmd.pb.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game.pb.h"
#include "net/GatewayFixture.h"

namespace rb {
class UIRankBoard;
class UIStockDetail;
} // namespace rb

namespace rb::test {

// The market panels built from their shipped templates as the HUD places them (a template instance on an
// object named after the panel, under a canvas), with the message-box service, a local player record, and
// the gateway side of channel "main" on loopback recording every request.
class MarketFixture : public GatewayFixture {
protected:
    static constexpr std::uint64_t OwnStockID = 7;

    void SetUp() override;
    void TearDown() override;

    // Moves game time on in frames of 1/60 s (the gateway fixture's clock stands still otherwise).
    static void Step(double seconds);
    // Every request sent since the last call, heartbeats left out. A marker request closes the batch, so a
    // request that was not sent is known not to have been.
    std::vector<WireFrame> TakeSent();
    static std::vector<int> Ids(const std::vector<WireFrame>& frames);
    template <class T>
    static T Decode(const WireFrame& frame) {
        T message;
        EXPECT_TRUE(message.ParseFromString(frame.Body)) << "frame " << frame.Id;
        return message;
    }
    // The ids of a StockPriceReq.
    static std::vector<std::uint64_t> PriceIds(const WireFrame& frame);

    // Holdings of the local player: id -> (count, buy price, price).
    static void Hold(std::uint64_t id, int count, float buyPrice, float price, bool broken = false);
    static ptm::RankBoardItem RankItem(std::uint64_t id, const std::string& name, float price, float basePrice);
    // The text shown by the message box, empty when none is open.
    static std::string BoxText();
    static bool IsRed(const engine::Text& label);
    static bool IsGreen(const engine::Text& label);

    UIStockDetail* m_Detail = nullptr;
    UIRankBoard* m_Board = nullptr;

private:
    std::size_t m_Taken = 0;
};

} // namespace rb::test
