#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "ui/MarketFixture.h"
#include "ui/UIStockDetail.h"

namespace rb::test {

namespace {

constexpr std::uint64_t kStock = 42;
const std::string kInput = "UIGame/UIStockDetail/UIStockDetail/Deal/CountInput";

class StockDetailTest : public MarketFixture {
protected:
    // Opens the detail as the HUD does and drops what opening sent.
    void Open(float basePrice, float price, std::uint64_t stock = kStock) {
        // The frame lets the opening requests go out, so that TakeSent can remove them and a test
        // starts with an empty record.
        m_Detail->Show({stock, basePrice, price});
        engine::Engine::RunFrames(1);
        TakeSent();
    }
    std::string Count() const { return m_Detail->countInput->GetText(); }
};

TEST_F(StockDetailTest, PricePanelShowsChangeAndThePlainFractionAsRise) {
    struct Case {
        float Base;
        float Price;
        const char* Change;
        const char* Rise;
        bool Red;
    };
    // The rise is the fraction with a percent sign: 10.00 to 12.00 is 0.20%. A reference of 0 has no rise.
    const std::vector<Case> cases = {
        {10.0f, 12.0f, "2.00", "0.20%", true}, {10.0f, 10.0f, "0.00", "0.00%", false},
        {10.0f, 11.0f, "1.00", "0.10%", true}, {10.0f, 7.5f, "-2.50", "-0.25%", false},
        {0.0f, 5.0f, "5.00", "0.00%", true},
    };
    // The panel is shown again for each case without hiding it or running a frame, so Show itself
    // must refresh all three labels. Red stands for a rise; an unchanged or lower price is green.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Base) + " -> " + std::to_string(c.Price));
        m_Detail->Show({kStock, c.Base, c.Price});
        EXPECT_EQ(m_Detail->priceChange->GetText(), c.Change);
        EXPECT_EQ(m_Detail->priceRise->GetText(), c.Rise);
        for (const engine::Text* label : {m_Detail->priceLab, m_Detail->priceRise, m_Detail->priceChange}) {
            EXPECT_TRUE(c.Red ? IsRed(*label) : IsGreen(*label));
        }
    }
    // Left over from the last case: the label carries the current price 5, not the reference 0.
    EXPECT_EQ(m_Detail->priceLab->GetText(), "5.00");
}

TEST_F(StockDetailTest, PriceUpdatesShowOnlyThisStockAndKeepTheOpeningPriceForTheMaximum) {
    Open(10.0f, 30.0f);
    // The maximum is the money divided by the price 30, not by the reference 10, with the fraction
    // dropped.
    EXPECT_EQ(m_Detail->maxCount, 3);
    ptm::StockPriceResp other;
    (*other.mutable_items())[kStock + 1] = 99.0f;
    // The message holds a price for another stock only, so the label must stay at 30.00.
    m_Detail->UpdatePrices(other);
    EXPECT_EQ(m_Detail->priceLab->GetText(), "30.00");

    ptm::StockPriceResp mine;
    (*mine.mutable_items())[kStock] = 5.0f;
    m_Detail->UpdatePrices(mine);
    EXPECT_EQ(m_Detail->priceLab->GetText(), "5.00");
    // The change is measured against the reference: 5 - 10 = -5.
    EXPECT_EQ(m_Detail->priceChange->GetText(), "-5.00");
    EXPECT_TRUE(IsGreen(*m_Detail->priceLab));
    // Switching to buy computes the maximum afresh. A maximum of 3 at price 30 means at least 90
    // in money, which at the new price 5 would allow 18 or more; staying at 3 shows that the
    // opening price is still the divisor.
    m_Detail->OnClickSwitchBuy();
    EXPECT_EQ(m_Detail->maxCount, 3);
}

TEST_F(StockDetailTest, OpeningAsksForTheHistoryThenThePriceEveryTwoSecondsUntilHidden) {
    m_Detail->Show({kStock, 10.0f, 12.0f});
    EXPECT_TRUE(m_Detail->GetGameObject()->ActiveSelf());
    EXPECT_EQ(m_Detail->dealStatus, UIStockDetail::EDeal::Buy);
    engine::Engine::RunFrames(1);
    auto sent = TakeSent();
    ASSERT_EQ(Ids(sent), (std::vector<int>{ptm::Cmd_StockHourHistroyReq, ptm::Cmd_StockPriceReq}));
    EXPECT_EQ(Decode<ptm::StockHourHistroyReq>(sent[0]).stockid(), kStock);
    EXPECT_EQ(PriceIds(sent[1]), std::vector<std::uint64_t>{kStock});

    // The two steps straddle the two-second mark: nothing at 1.9, one request by 2.1.
    Step(1.9);
    EXPECT_TRUE(TakeSent().empty());
    Step(0.2);
    EXPECT_EQ(Ids(TakeSent()), std::vector<int>{ptm::Cmd_StockPriceReq});
    // Opening it again while open keeps a single timer.
    m_Detail->Show({kStock, 10.0f, 12.0f});
    // Reopening sends the history and a price request, and the new timer adds one more price
    // within 2.05 seconds. A surviving first timer would be due at about 4 seconds, inside this
    // step that ends near 4.15, and would show up as a fourth message.
    Step(2.05);
    EXPECT_EQ(Ids(TakeSent()),
              (std::vector<int>{ptm::Cmd_StockHourHistroyReq, ptm::Cmd_StockPriceReq, ptm::Cmd_StockPriceReq}));

    m_Detail->Hide();
    EXPECT_FALSE(m_Detail->GetGameObject()->ActiveSelf());
    // Long enough for two ticks, had the timer outlived Hide.
    Step(5.0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(StockDetailTest, SliderWritesTheTruncatedShareOfTheMaximum) {
    Open(10.0f, 30.0f);
    ASSERT_EQ(m_Detail->maxCount, 3);
    // The slider's middle, pressed with the pointer: 0.5 x 3 = 1.5 gives 1.
    ASSERT_TRUE(engine::PointerDriver::Click(*m_Detail->countSlider->GetGameObject()));
    // The click lands on the middle only roughly, hence the tolerance; the truncation to 1 holds
    // anywhere from one third up to below two thirds.
    EXPECT_NEAR(m_Detail->countSlider->Value(), 0.5f, 0.01f);
    EXPECT_EQ(Count(), "1");
    m_Detail->countSlider->SetValue(1.0f);
    EXPECT_EQ(Count(), "3");
    // Switching mode puts the slider back to 0.
    m_Detail->OnClickSwitchBuy();
    EXPECT_EQ(m_Detail->countSlider->Value(), 0.0f);
    EXPECT_EQ(Count(), "0");
}

TEST_F(StockDetailTest, TypedCountIsClampedWhenEditingEnds) {
    // The money must be in place before opening, where the maximum is worked out: 100 / 14 = 7.14
    // gives 7.
    PlayerData::Instance()->Propertys.Money = 100.0f;
    Open(10.0f, 14.0f);
    ASSERT_EQ(m_Detail->maxCount, 7);
    // Whole numbers are limited to 0 through 7, and spaces around them are ignored. Text that is
    // no whole number counts as 0, and so does 99999999999, which is beyond a 32-bit integer: it
    // becomes 0 and not the maximum 7.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12", "7"}, {"-3", "0"}, {"abc", "0"}, {"", "0"}, {"2.5", "0"}, {"5", "5"}, {" 4 ", "4"}, {"99999999999", "0"},
    };
    for (const auto& [typed, shown] : cases) {
        // The typed text goes in as an argument while the field still holds the previous result,
        // so the handler has to write the corrected count itself.
        m_Detail->OnCountInputEnd(typed);
        EXPECT_EQ(Count(), shown) << typed;
    }
    // By keyboard: the field's end of editing runs the same rule.
    m_Detail->countInput->SetText("");
    ASSERT_TRUE(engine::PointerDriver::Type(kInput, "12"));
    EXPECT_EQ(Count(), "7");
}

TEST_F(StockDetailTest, TradesSendTheTypedCountAboveZeroOnly) {
    // The holding of 5 plays no part in buying; it becomes the maximum once the panel switches to
    // selling below.
    Hold(kStock, 5, 8.0f, 12.0f);
    Open(10.0f, 12.0f);
    const std::vector<std::string> nothing = {"0", "", "-1", "x"};
    // None of these yields a count above zero, so four presses must leave the record empty.
    for (const std::string& text : nothing) {
        m_Detail->countInput->SetText(text);
        m_Detail->OnClickBuy();
    }
    EXPECT_TRUE(TakeSent().empty());

    // The client does not check the maximum: the server decides.
    m_Detail->countInput->SetText("20");
    m_Detail->buyBtn->Press();
    auto sent = TakeSent();
    ASSERT_EQ(Ids(sent), std::vector<int>{ptm::Cmd_BuyStockReq});
    EXPECT_EQ(Decode<ptm::BuyStockReq>(sent[0]).stockid(), kStock);
    EXPECT_EQ(Decode<ptm::BuyStockReq>(sent[0]).count(), 20);

    // The tab switches the mode, swaps the visible trade button and replaces the maximum by the 5
    // shares held.
    m_Detail->sellTab->Press();
    EXPECT_EQ(m_Detail->dealStatus, UIStockDetail::EDeal::Sell);
    EXPECT_EQ(m_Detail->maxCount, 5);
    EXPECT_TRUE(m_Detail->sellBtn->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(m_Detail->buyBtn->GetGameObject()->ActiveSelf());
    // Set after the tab press, because a switch of mode puts the slider back to 0. The count is
    // 0.4 x 5 = 2.
    m_Detail->countSlider->SetValue(0.4f);
    m_Detail->sellBtn->Press();
    sent = TakeSent();
    ASSERT_EQ(Ids(sent), std::vector<int>{ptm::Cmd_SellStockReq});
    EXPECT_EQ(Decode<ptm::SellStockReq>(sent[0]).count(), 2);
}

TEST_F(StockDetailTest, SellingAStockNotHeldHasMaximumZeroAndSendsNothing) {
    // Uses the neighbouring id, for which this test stores no holding.
    Open(10.0f, 12.0f, kStock + 1);
    m_Detail->OnClickSwitchSell();
    EXPECT_EQ(m_Detail->maxCount, 0);
    // Even the full slider gives 1.0 x 0 = 0, and a count of 0 is not sent.
    m_Detail->countSlider->SetValue(1.0f);
    EXPECT_EQ(Count(), "0");
    m_Detail->OnClickSell();
    EXPECT_TRUE(TakeSent().empty());
}

// Both divisors are zero here: the price for the maximum and the reference for the rise. Each
// result must be a plain 0.
TEST_F(StockDetailTest, ZeroPriceGivesNoBuyMaximum) {
    Open(0.0f, 0.0f);
    EXPECT_EQ(m_Detail->maxCount, 0);
    EXPECT_EQ(m_Detail->priceRise->GetText(), "0.00%");
}

TEST_F(StockDetailTest, SuccessfulDealsAreReportedAndRecomputeTheMaximum) {
    Open(10.0f, 20.0f);
    // Moves the slider away from 0 first, so that the reset checked after the deal is a real
    // change.
    m_Detail->countSlider->SetValue(1.0f);
    ptm::DealStockResp buy;
    buy.set_stockid(kStock);
    buy.set_isbuy(true);
    buy.set_changecount(5);
    buy.set_resultmoney(300.0f);
    m_Detail->OnDealStock(buy);
    EXPECT_EQ(BoxText(), "买入5股成功");
    EXPECT_EQ(m_Detail->dealStatus, UIStockDetail::EDeal::Buy);
    EXPECT_EQ(m_Detail->totalMoney, 300.0f);
    // The money comes from the response and the price from opening: 300 / 20 = 15.
    EXPECT_EQ(m_Detail->maxCount, 15);
    EXPECT_EQ(m_Detail->countSlider->Value(), 0.0f);

    // The game procedure has stored the new holding before the event.
    Hold(kStock, 3, 20.0f, 20.0f);
    // The isbuy field is left unset; protobuf reads it as false, which makes this a sale.
    ptm::DealStockResp sell;
    sell.set_stockid(kStock);
    sell.set_changecount(2);
    sell.set_resultmoney(340.0f);
    m_Detail->OnDealStock(sell);
    EXPECT_EQ(BoxText(), "卖出2股成功");
    EXPECT_EQ(m_Detail->dealStatus, UIStockDetail::EDeal::Sell);
    // A sale leaves the panel in selling mode, where the maximum is the 3 shares still held and
    // not a share of the 340 in money.
    EXPECT_EQ(m_Detail->maxCount, 3);
}

// Today's hours after the current one have no price yet and are not drawn; the current hour follows the
// price the panel shows, the axis with it.
TEST_F(StockDetailTest, TheChartDrawsTheHoursSoFarAndItsLastOneFollowsThePriceShown) {
    UIStockDetail::CurrentHour = [] { return 5; };
    Open(10.0f, 10.0f);
    ptm::StockHourHistroyResp history;
    for (int hour = 0; hour < 24; ++hour) {
        history.add_prices(hour <= 5 ? 10.0f + 0.1f * static_cast<float>(hour) : 10.0f);
    }
    m_Detail->RefreshHourHistroy(history);
    const engine::LineChart& chart = *m_Detail->chart;
    ASSERT_EQ(chart.GetSeries(0).Data.size(), 6u);
    EXPECT_FLOAT_EQ(chart.GetSeries(0).Data.back(), 10.5f);
    ptm::StockPriceResp moved;
    (*moved.mutable_items())[kStock] = 14.32f;
    m_Detail->UpdatePrices(moved);
    ASSERT_EQ(chart.GetSeries(0).Data.size(), 6u);
    EXPECT_FLOAT_EQ(chart.GetSeries(0).Data.back(), 14.32f);
    EXPECT_GE(chart.YMax(), 14.32f);
    EXPECT_EQ(chart.YMin(), 5.0f) << "the axis is still centred on the first hour";
    UIStockDetail::CurrentHour = nullptr;
}

// The tab of the mode the panel is in stands out; the other is dimmed.
TEST_F(StockDetailTest, TheActiveTabIsMarked) {
    Open(10.0f, 10.0f);
    const auto brightness = [](engine::Button* tab) {
        const engine::Color c = tab->GetGameObject()->GetComponent<engine::Image>()->GetColor();
        return c.r + c.g + c.b;
    };
    ASSERT_NE(m_Detail->buyTab, nullptr);
    ASSERT_NE(m_Detail->sellTab, nullptr);
    EXPECT_GT(brightness(m_Detail->buyTab), brightness(m_Detail->sellTab));
    m_Detail->OnClickSwitchSell();
    EXPECT_GT(brightness(m_Detail->sellTab), brightness(m_Detail->buyTab));
}

TEST_F(StockDetailTest, ChartHasTheHoursAndAnAxisCentredOnTheFirstPrice) {
    UIStockDetail::CurrentHour = [] { return 23; };
    engine::LineChart& chart = *m_Detail->chart;
    ASSERT_EQ(chart.Categories().size(), 24u);
    EXPECT_EQ(chart.Categories().front(), "0");
    EXPECT_EQ(chart.Categories().back(), "23");

    struct Case {
        std::vector<float> Prices;
        float Min;
        float Max;
    };
    const std::vector<Case> cases = {
        {{10.0f, 12.0f, 7.0f}, 7.0f, 13.0f},
        {{5.0f}, 4.0f, 6.0f},
        {{0.5f, 0.6f}, 0.0f, 2.0f},
        {{10.5f, 10.2f, 11.0f}, 9.0f, 12.0f},
    };
    for (const Case& c : cases) {
        ptm::StockHourHistroyResp history;
        history.set_stockname("小明");
        for (float p : c.Prices) {
            history.add_prices(p);
        }
        m_Detail->RefreshHourHistroy(history);
        SCOPED_TRACE(c.Prices.front());
        EXPECT_EQ(chart.YMinMaxType(), engine::LineChart::MinMaxType::Custom);
        EXPECT_EQ(chart.YMin(), c.Min);
        EXPECT_EQ(chart.YMax(), c.Max);
        EXPECT_EQ(chart.GetSeries(0).Data, c.Prices);
        EXPECT_EQ(chart.Title(), "小明");
    }

    // An empty history clears the line and leaves axis and title; a daily history changes nothing.
    ptm::StockDayHistroyResp days;
    days.add_prices(100.0f);
    days.set_stockname("别人");
    m_Detail->RefreshDayHistroy(days);
    EXPECT_EQ(chart.GetSeries(0).Data, cases.back().Prices);
    m_Detail->RefreshHourHistroy(ptm::StockHourHistroyResp{});
    EXPECT_TRUE(chart.GetSeries(0).Data.empty());
    EXPECT_EQ(chart.YMin(), 9.0f);
    EXPECT_EQ(chart.YMax(), 12.0f);
    EXPECT_EQ(chart.Title(), "小明");
    UIStockDetail::CurrentHour = nullptr;
}

} // namespace

} // namespace rb::test
