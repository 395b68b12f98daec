#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "LoginFixture.h"
#include "app/PlayLog.h"
#include "engine/Application.h"
#include "engine/Engine.h"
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
#include "sdl/FrontEnd.h"
#include "server/Clock.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UIStockDetail.h"
#include "world/WorldComponents.h"

namespace rb::test {
namespace {

using engine::PointerDriver;

// The client as it ships trades on the market of the development server, whose clock the test holds so that
// its computer players stand still; every control is reached through the pointer and the keyboard. A
// front-end draws the frames (in a window under Xvfb, offscreen elsewhere) for the screenshots of the panels.
class MarketE2E : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        RegisterWorldComponents();
        m_Log.Start();
        server::ServerSettings settings = Settings();
        settings.AiPlayers = 2;
        StartServer(settings, m_Clock);
        sdl::FrontEnd::Options options;
        options.bHeadless = std::getenv("DISPLAY") == nullptr;
        options.bAudio = false;
        m_FrontEnd = std::make_unique<sdl::FrontEnd>(options);
        ASSERT_TRUE(m_FrontEnd->Open());
    }
    void TearDown() override {
        std::ofstream(std::string(RB_E2E_OUTPUT) + "/market.log") << Lines();
        m_Log.Stop();
        LoginFixture::TearDown();
        m_FrontEnd.reset();
    }

    static UIMsgBox* Box() { return MessageBox::Instance() != nullptr ? MessageBox::Instance()->msgBox : nullptr; }
    static bool BoxSays(const std::string& text) {
        return Box() != nullptr && Box()->IsShow() && Box()->content->GetText() == text;
    }
    static bool Shown(const engine::Component* panel) {
        return panel != nullptr && panel->GetGameObject()->ActiveInHierarchy();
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
    void Screenshot(const std::string& name) {
        engine::Engine::RunFrames(2);
        const std::string path = std::string(RB_E2E_OUTPUT) + "/" + name;
        EXPECT_TRUE(m_FrontEnd->SaveScreenshot(path)) << path;
    }
    std::string Lines() const {
        std::string all;
        for (const std::string& line : m_Log.Lines()) {
            all += line + "\n";
        }
        return all;
    }

    std::shared_ptr<server::ManualClock> m_Clock = std::make_shared<server::ManualClock>();
    PlayLog m_Log;
    std::unique_ptr<sdl::FrontEnd> m_FrontEnd;
};

TEST_F(MarketE2E, SearchAPlayerBuyFiveSharesSeeThemInThePortfolioAndSellThem) {
    engine::Application::SetDeviceUniqueIdentifier("market-a");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }, 20.0)) << Lines();
    EnterName("股民");
    ASSERT_TRUE(RunUntil([] { return UIGame::Instance() != nullptr && Shown(UIGame::Instance()); }, 20.0)) << Lines();
    // The HUD's first frame hides its panels.
    engine::Engine::RunFrames(2);
    // The rent earned while away is told first.
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得房租收入0"); })) << Lines();
    Box()->okBtn->Press();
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
    Box()->okBtn->Press();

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
