#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UIStockDetail.h"

namespace rb::test {
namespace {

using engine::PointerDriver;

// The client as it ships trades on the market of the development server, whose clock the test holds so that
// its computer players stand still; every control is reached through the pointer and the keyboard. A
// front-end draws the frames (in a window under Xvfb, offscreen elsewhere) for the screenshots of the panels.
class MarketE2E : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_LogFile = "market.log";
        server::ServerSettings settings = Settings();
        settings.AiPlayers = 2;
        StartServer(settings, m_Clock);
        OpenFrontEnd();
    }

    static bool Click(const engine::Component* control) {
        return control != nullptr && PointerDriver::Click(*control->GetGameObject());
    }
    // Clicks the field, types the text and presses Enter.
    static bool Type(const engine::InputField* field, const std::string& text) {
        if (!Click(field)) {
            return false;
        }
        engine::EventSystem::TextInput(text);
        engine::EventSystem::KeyDown(engine::EventSystem::Key::Enter);
        return true;
    }
};

TEST_F(MarketE2E, SearchAPlayerBuyFiveSharesSeeThemInThePortfolioAndSellThem) {
    // The server runs on the test's clock, not the day's: every hour of its history counts as passed.
    UIStockDetail::CurrentHour = [] { return UIStockDetail::HoursOfDay - 1; };
    ASSERT_NO_FATAL_FAILURE(EnterGamePastRentBox("market-a", "股民"));
    UIGame& hud = *UIGame::Instance();
    // The panels come from their own templates below the HUD's form.
    auto* board = hud.GetComponentInChildren<UIRankBoard>(true);
    auto* detail = hud.GetComponentInChildren<UIStockDetail>(true);
    ASSERT_TRUE(board != nullptr && detail != nullptr);

    // Half a minute of the server's time: the computer players trade, so the chart has something to show.
    for (int turn = 0; turn < 10; ++turn) {
        m_Clock->Advance(3000);
        RunUntil([] { return false; }, 0.3);
    }
    ASSERT_TRUE(Click(hud.rankBoardBtn));
    ASSERT_TRUE(RunUntil([&] { return Shown(board->rankItems[0]); })) << Lines();
    ASSERT_TRUE(Type(board->searchKey, "电脑1"));
    ASSERT_TRUE(Click(board->searchBtn));
    UIRankBoardItem& found = *board->rankItems[0];
    ASSERT_TRUE(RunUntil([&] { return board->curSearchKey == "电脑1"; })) << Lines();
    EXPECT_EQ(found.playerName->GetText(), "电脑1");
    EXPECT_FALSE(Shown(board->rankItems[1]));
    Screenshot("market-rank-board.png");

    ASSERT_TRUE(Click(found.dealBtn));
    ASSERT_TRUE(RunUntil([&] { return Shown(detail) && detail->chart->Title() == "电脑1"; })) << Lines();
    EXPECT_FALSE(Shown(board));
    EXPECT_EQ(detail->chart->GetSeries(0).Data.size(), 24u);
    ASSERT_TRUE(Type(detail->countInput, "5"));
    EXPECT_EQ(detail->countInput->GetText(), "5");
    Screenshot("market-stock-detail.png");
    ASSERT_TRUE(Click(detail->buyBtn));
    ASSERT_TRUE(RunUntil([] { return BoxSays("买入5股成功"); })) << Lines();
    PressOk();

    ASSERT_TRUE(Click(detail->closeBtn));
    ASSERT_TRUE(RunUntil([&] { return Shown(board) && !Shown(detail); })) << Lines();
    ASSERT_TRUE(Click(board->mineStockBtn));
    UIPlayerStocks& portfolio = *board->playerStockPanel;
    ASSERT_TRUE(Shown(&portfolio));
    ASSERT_TRUE(portfolio.stockItems && portfolio.stockItems->count(found.StockID) == 1);
    UIPlayerStockItem& held = *portfolio.stockItems->at(found.StockID);
    EXPECT_EQ(held.stockName->GetText(), "电脑1");
    EXPECT_EQ(held.count->GetText(), "5");
    Screenshot("market-portfolio.png");

    // Sold with the slider dragged to its right end.
    ASSERT_TRUE(Click(held.dealBtn));
    ASSERT_TRUE(RunUntil([&] { return Shown(detail); })) << Lines();
    ASSERT_TRUE(Click(detail->sellTab));
    EXPECT_EQ(detail->maxCount, 5);
    const engine::Rect slider = detail->countSlider->GetGameObject()->GetRectTransform()->WorldRect();
    PointerDriver::DragAt(slider.Center(), {slider.X + slider.Width + 20.0f, slider.Center().y});
    EXPECT_EQ(detail->countInput->GetText(), "5");
    ASSERT_TRUE(Click(detail->sellBtn));
    ASSERT_TRUE(RunUntil([] { return BoxSays("卖出5股成功"); })) << Lines();
    EXPECT_EQ(PlayerData::Instance()->Stocks->at(found.StockID).count(), 0);
    EXPECT_EQ(detail->maxCount, 0);
}

} // namespace
} // namespace rb::test
