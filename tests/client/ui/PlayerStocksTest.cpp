/*
 * Checks the portfolio panel of the rank board: its rows, the gain they show, its polling for
 * prices and the event raised by a deal button. Hold writes the player's record, Show builds rows
 * from that record, and UpdatePrice then changes the rows in place. Holdings therefore have to be
 * set before Show is called.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/event/EventComponent.h"
#include "net/EventDef.h"
#include "net/EventHelper.h"
#include "ui/MarketFixture.h"
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIStockDetail.h"

namespace rb::test {

namespace {

class PlayerStocksTest : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        // The panel comes with the board's template, so it is taken from the board and not placed
        // on its own.
        m_Panel = m_Board->playerStockPanel;
        ASSERT_NE(m_Panel, nullptr);
    }

    // The rows under the content, destroyed ones gone.
    std::vector<UIPlayerStockItem*> Rows() const {
        // Walks the real children instead of stockItems, so rows left behind by an earlier Show
        // would be counted too.
        std::vector<UIPlayerStockItem*> rows;
        for (engine::Transform* child : m_Panel->content->Children()) {
            if (auto* row = child->GetGameObject()->GetComponent<UIPlayerStockItem>()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    UIPlayerStockItem& Row(std::uint64_t id) const { return *m_Panel->stockItems->at(id); }

    UIPlayerStocks* m_Panel = nullptr;
};

TEST_F(PlayerStocksTest, HiddenWhenTheBoardIsCreatedAndRowsAreRebuiltOnEveryShow) {
    EXPECT_FALSE(m_Panel->GetGameObject()->ActiveSelf());
    Hold(3, 10, 8.0f, 6.0f);
    Hold(9, 0, 12.5f, 12.5f);
    Hold(11, 2, 20.0f, 25.0f, true);
    m_Panel->Show();
    // The second Show has to replace the rows: three holdings give three rows, not six. The frame
    // after it lets the destroyed ones go before they are counted.
    m_Panel->Show();
    engine::Engine::RunFrames(1);
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_FALSE(m_Panel->itemTemplate->ActiveSelf());

    const UIPlayerStockItem& row = Row(3);
    EXPECT_EQ(row.StockID(), 3u);
    EXPECT_EQ(row.stockName->GetText(), "股东3");
    EXPECT_EQ(row.count->GetText(), "10");
    EXPECT_EQ(row.buyPriceLab->GetText(), "8.00");
    EXPECT_EQ(row.priceLab->GetText(), "6.00");
    // (6 - 8) / 8 is -0.25, shown as a percentage with its sign.
    EXPECT_EQ(row.risePrice->GetText(), "-25.00%");
    EXPECT_TRUE(row.dealBtn->GetGameObject()->ActiveSelf());
    // Sold down to nothing, the row stays while the record keeps it; a broken stock has no deal button.
    EXPECT_EQ(Row(9).count->GetText(), "0");
    EXPECT_FALSE(Row(11).dealBtn->GetGameObject()->ActiveSelf());
}

TEST_F(PlayerStocksTest, GainIsInPercentOfThePricePaidAndColoursThePriceAndGain) {
    // The gain is (Price - BuyPrice) / BuyPrice, so 8.0 to 8.4 gives 5.00%. An unchanged price is
    // green. A BuyPrice of 0 shows 0.00% instead of dividing, yet is red because the price lies
    // above it.
    struct Case {
        float BuyPrice;
        float Price;
        const char* Gain;
        bool Red;
    };
    const std::vector<Case> cases = {
        {8.0f, 6.0f, "-25.00%", false}, {8.0f, 8.0f, "0.00%", false}, {8.0f, 8.4f, "5.00%", true},
        {10.0f, 12.0f, "20.00%", true}, {0.0f, 5.0f, "0.00%", true},
    };
    Hold(3, 1, 8.0f, 8.0f);
    Hold(4, 1, 1.0f, 1.0f);
    m_Panel->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Gain);
        UIPlayerStockItem& row = Row(3);
        // Set directly on the row, so one row serves all cases without another Show.
        row.buyPrice = c.BuyPrice;
        ptm::StockPriceResp resp;
        (*resp.mutable_items())[3] = c.Price;
        (*resp.mutable_items())[77] = 1.0f;
        // Id 77 has no row and must be passed over without disturbing the others.
        m_Panel->UpdatePrice(resp);
        EXPECT_EQ(row.risePrice->GetText(), c.Gain);
        EXPECT_TRUE(c.Red ? IsRed(*row.priceLab) && IsRed(*row.risePrice)
                          : IsGreen(*row.priceLab) && IsGreen(*row.risePrice));
    }
    // Only the listed row moved.
    EXPECT_EQ(Row(4).priceLab->GetText(), "1.00");
    EXPECT_EQ(Row(3).priceLab->GetText(), "5.00");
}

TEST_F(PlayerStocksTest, PricesAreAskedAtOnceThenEveryThreeSecondsEvenWhenEmpty) {
    m_Panel->Show();
    engine::Engine::RunFrames(1);
    auto sent = TakeSent();
    ASSERT_EQ(Ids(sent), std::vector<int>{ptm::Cmd_StockPriceReq});
    EXPECT_TRUE(PriceIds(sent[0]).empty());
    // 2.9 s stays short of the three-second interval, and the next 0.2 s crosses it.
    Step(2.9);
    EXPECT_TRUE(TakeSent().empty());
    Step(0.2);
    EXPECT_EQ(Ids(TakeSent()), std::vector<int>{ptm::Cmd_StockPriceReq});

    Hold(5, 1, 1.0f, 1.0f);
    Hold(2, 1, 1.0f, 1.0f);
    m_Panel->Show();
    engine::Engine::RunFrames(1);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The ids come in ascending order although 5 was added before 2.
    EXPECT_EQ(PriceIds(sent[0]), (std::vector<std::uint64_t>{2, 5}));
    m_Panel->Hide();
    // Longer than one interval, so a timer still running after Hide would show up as a request.
    Step(4.0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PlayerStocksTest, DealButtonOpensTheDetailAgainstThePricePaid) {
    std::shared_ptr<UIStockDetail::ShowParam> shown;
    const void* sender = nullptr;
    EventHelper events;
    events.Subscribe(Constant::UIEventDef::ShowStockDetail, [&](const void* from, const framework::GameEventArgs& e) {
        sender = from;
        shown = EventHelper::GetUserData<UIStockDetail::ShowParam>(e);
    });
    Hold(3, 4, 8.0f, 9.5f);
    m_Board->Show();
    m_Board->OnClickMineStock();
    Row(3).dealBtn->Press();
    engine::Engine::RunFrames(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(sender, &Row(3));
    EXPECT_EQ(shown->StockID, 3u);
    // The base handed over is the 8.0 paid, with 9.5 as the current price. Both are exact in
    // binary, so plain equality holds.
    EXPECT_EQ(shown->BasePrice, 8.0f);
    EXPECT_EQ(shown->Price, 9.5f);
}

} // namespace

} // namespace rb::test
