#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "shell/GameEntry.h"
#include "ui/MarketFixture.h"
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"

namespace rb::test {

namespace {

// The panel name appears twice: first the holder made by the fixture, then the object its template
// puts below it.
const std::string kSearchKey = "UIGame/UIRankBoard/UIRankBoard/Search/SearchKey";

class RankBoardTest : public MarketFixture {
protected:
    // Opens the board and drops the three requests of opening.
    void Open() {
        m_Board->Show();
        engine::Engine::RunFrames(1);
        TakeSent();
    }
    // Ids count up from firstId and prices from 10, so an id tells which item landed in a row:
    // Page(1, 1, 12) holds 100 to 111.
    static ptm::RankBoardResp Page(int page, int total, int items, std::uint64_t firstId = 100) {
        ptm::RankBoardResp resp;
        resp.set_page(page);
        resp.set_totalpage(total);
        for (int i = 0; i < items; ++i) {
            *resp.add_items() = RankItem(firstId + i, "玩家" + std::to_string(i), 10.0f + i, 10.0f);
        }
        return resp;
    }
    // The rows are a fixed set that is switched on and off, so the size of rankItems says nothing
    // about how many are in use.
    int VisibleRows() const {
        int count = 0;
        for (const UIRankBoardItem* row : m_Board->rankItems) {
            count += row->GetGameObject()->ActiveSelf() ? 1 : 0;
        }
        return count;
    }
    // The pages asked for since the last call.
    std::vector<int> PagesAsked() {
        std::vector<int> pages;
        for (const WireFrame& frame : TakeSent()) {
            // Any other kind of request fails the test here, a price poll included, so this suits
            // tests that do not step game time.
            EXPECT_EQ(frame.Id, ptm::Cmd_RankBoardReq);
            pages.push_back(static_cast<int>(Decode<ptm::RankBoardReq>(frame).page()));
        }
        return pages;
    }
};

TEST_F(RankBoardTest, OpeningAsksPageOneOwnRankAndHoldingsThenPricesAfterOneSecondEveryTwo) {
    ASSERT_EQ(m_Board->rankItems.size(), 10u);
    m_Board->Show();
    EXPECT_TRUE(m_Board->GetGameObject()->ActiveSelf());
    engine::Engine::RunFrames(1);
    auto sent = TakeSent();
    ASSERT_EQ(Ids(sent), (std::vector<int>{ptm::Cmd_RankBoardReq, ptm::Cmd_MineRankReq, ptm::Cmd_PlayerStockReq}));
    EXPECT_EQ(Decode<ptm::RankBoardReq>(sent[0]).page(), 1u);

    m_Board->RefreshItems(Page(1, 2, 3));
    // The first poll is due one second after opening: nothing at 0.9 s, one request by 1.1 s. Two
    // more seconds reach 3.1 s and cross the next poll at 3 s.
    Step(0.9);
    EXPECT_TRUE(TakeSent().empty());
    Step(0.2);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The visible rows in order, then the player's own stock.
    EXPECT_EQ(PriceIds(sent[0]), (std::vector<std::uint64_t>{100, 101, 102, OwnStockID}));
    Step(2.0);
    EXPECT_EQ(Ids(TakeSent()), std::vector<int>{ptm::Cmd_StockPriceReq});

    m_Board->Hide();
    // Long enough for two more polls if Hide had left the timer running.
    Step(5.0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(RankBoardTest, RowsShowIdNamePriceAndTheirOwnColourRule) {
    // IdText is padded with zeros to eight digits, so 42 becomes 00000042, while the nine digits
    // of 123456789 are kept whole.
    struct Case {
        std::uint64_t Id;
        float Price;
        float Base;
        const char* IdText;
        const char* Rise;
        bool Red;
    };
    // Unlike the detail, an unchanged price is red here; a base price of 0 has no rise.
    const std::vector<Case> cases = {
        {42, 10.0f, 10.0f, "00000042", "0.00%", true},
        {7, 11.0f, 10.0f, "00000007", "0.10%", true},
        {123456789, 9.0f, 10.0f, "123456789", "-0.10%", false},
        {5, 3.0f, 0.0f, "00000005", "0.00%", true},
    };
    Open();
    ptm::RankBoardResp resp;
    resp.set_page(1);
    resp.set_totalpage(1);
    for (const Case& c : cases) {
        *resp.add_items() = RankItem(c.Id, "名字" + std::to_string(c.Id), c.Price, c.Base);
    }
    m_Board->RefreshItems(resp);
    // Fatal on a mismatch, because the loop below pairs case i with row i.
    ASSERT_EQ(VisibleRows(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const UIRankBoardItem& row = *m_Board->rankItems[i];
        SCOPED_TRACE(c.IdText);
        EXPECT_EQ(row.dbid->GetText(), c.IdText);
        EXPECT_EQ(row.playerName->GetText(), "名字" + std::to_string(c.Id));
        EXPECT_EQ(row.priceRise->GetText(), c.Rise);
        EXPECT_TRUE(c.Red ? IsRed(*row.price) && IsRed(*row.priceRise)
                          : IsGreen(*row.price) && IsGreen(*row.priceRise));
    }
    EXPECT_EQ(m_Board->rankItems[1]->price->GetText(), "11.00");

    // Price updates reach every row holding the id, shown or not, and the own row.
    m_Board->RefreshMineRank(RankItem(OwnStockID, "我", 10.0f, 10.0f));
    ptm::StockPriceResp prices;
    (*prices.mutable_items())[42] = 9.5f;
    (*prices.mutable_items())[OwnStockID] = 12.0f;
    // Id 7 is both in the list and the player's own stock, so a single entry in the answer serves
    // two rows.
    m_Board->UpdatePrices(prices);
    EXPECT_EQ(m_Board->rankItems[0]->price->GetText(), "9.50");
    EXPECT_TRUE(IsGreen(*m_Board->rankItems[0]->priceRise));
    EXPECT_EQ(m_Board->mineItem->price->GetText(), "12.00");
    EXPECT_EQ(m_Board->mineItem->priceRise->GetText(), "0.20%");
}

TEST_F(RankBoardTest, PagingStaysWithinOneAndTheServersTotalAndTakesTheServersPage) {
    Open();
    // No answer has given a total yet, so there is no page to go to in either direction.
    m_Board->OnClickRight();
    m_Board->OnClickLeft();
    EXPECT_TRUE(PagesAsked().empty());

    m_Board->RefreshItems(Page(4, 5, 2));
    EXPECT_EQ(m_Board->curPage, 4);
    EXPECT_EQ(m_Board->totalPage, 5);
    m_Board->rightBtn->Press();
    // The first press moved the board to page 5 of 5 without waiting for an answer, so this one is
    // stopped and sends nothing.
    m_Board->OnClickRight();
    EXPECT_EQ(PagesAsked(), std::vector<int>{5});
    // Five presses from page 5 ask for 4, 3, 2 and 1; the fifth has no page left and sends
    // nothing.
    for (int i = 0; i < 5; ++i) {
        m_Board->leftBtn->Press();
    }
    EXPECT_EQ(PagesAsked(), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(m_Board->curPage, 1);
}

TEST_F(RankBoardTest, MoreItemsThanRowsFillTheRowsAndNoMore) {
    Open();
    engine::LogCapture log;
    m_Board->RefreshItems(Page(1, 1, 12));
    EXPECT_EQ(VisibleRows(), 10);
    // Items 100 to 111 meet ten rows, so the last row holds 109, and 110 and 111 are left out.
    EXPECT_EQ(m_Board->rankItems.back()->StockID, 109u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "UIRankBoard: 12 items for 10 rows; the rest are left out"), 1);
    // An empty page switches off the rows that the previous one had filled.
    m_Board->RefreshItems(Page(1, 1, 0));
    EXPECT_EQ(VisibleRows(), 0);
}

TEST_F(RankBoardTest, ResponsesWhileHiddenAreDropped) {
    // The fixture has hidden the board and this test does not open it, so neither kind of answer
    // may change rows, total or key.
    m_Board->RefreshItems(Page(3, 4, 2));
    ptm::SearchResp search;
    search.set_key("玩家");
    *search.add_items() = RankItem(1, "玩家", 1.0f, 1.0f);
    m_Board->RefreshItems(search);
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_EQ(m_Board->totalPage, 0);
    EXPECT_TRUE(m_Board->curSearchKey.empty());
}

TEST_F(RankBoardTest, SearchLocksTheButtonForASecondAndNeverRepeatsTheKeyShown) {
    Open();
    m_Board->RefreshItems(Page(2, 3, 5));
    // The search field is still empty, and an empty key sends nothing.
    m_Board->OnClickSearch();
    EXPECT_TRUE(TakeSent().empty());

    ASSERT_TRUE(engine::PointerDriver::Type(kSearchKey, "小"));
    ASSERT_TRUE(engine::PointerDriver::Click(*m_Board->searchBtn->GetGameObject()));
    EXPECT_FALSE(m_Board->searchBtn->IsInteractable());
    // Pressed again while locked; the single SearchReq in the batch below shows that this press
    // had no effect.
    m_Board->searchBtn->Press();
    Step(0.9);
    EXPECT_FALSE(m_Board->searchBtn->IsInteractable());
    auto sent = TakeSent();
    ASSERT_EQ(Ids(sent), std::vector<int>{ptm::Cmd_SearchReq});
    EXPECT_EQ(Decode<ptm::SearchReq>(sent[0]).key(), "小");
    // Together with the 0.9 s before, this makes 1.1 s, just past the one-second lock.
    Step(0.2);
    EXPECT_TRUE(m_Board->searchBtn->IsInteractable());

    ptm::SearchResp found;
    found.set_key("小");
    *found.add_items() = RankItem(55, "小明", 10.0f, 10.0f);
    m_Board->RefreshItems(found);
    // The result takes the place of the five rows of page 2 but leaves the page number alone,
    // which is why the next press to the right asks for page 3.
    EXPECT_EQ(VisibleRows(), 1);
    EXPECT_EQ(m_Board->curSearchKey, "小");
    // The key shown is not searched again, and paging goes on from the page before the search.
    m_Board->searchBtn->Press();
    m_Board->OnClickRight();
    sent = TakeSent();
    // The board's price timer has had its first run meanwhile.
    std::erase_if(sent, [](const WireFrame& frame) { return frame.Id == ptm::Cmd_StockPriceReq; });
    ASSERT_EQ(Ids(sent), std::vector<int>{ptm::Cmd_RankBoardReq});
    EXPECT_EQ(Decode<ptm::RankBoardReq>(sent[0]).page(), 3u);

    // Reopening forgets the key.
    m_Board->Show();
    EXPECT_TRUE(m_Board->curSearchKey.empty());
    // The field still holds the typed key. It can be sent again because the board no longer counts
    // it as the key shown.
    m_Board->OnClickSearch();
    engine::Engine::RunFrames(1);
    // Show has sent its opening requests first, so the search is the last of the batch.
    EXPECT_EQ(Ids(TakeSent()).back(), ptm::Cmd_SearchReq);
}

// A search that finds nobody says so where the rows would be; a page or a reopening takes the words away.
TEST_F(RankBoardTest, AnEmptySearchSaysNoResultUntilRowsAreShownAgain) {
    ASSERT_NE(m_Board->noResultLab, nullptr);
    m_Board->Show();
    const auto said = [&] { return m_Board->noResultLab->GetGameObject()->ActiveSelf(); };
    EXPECT_FALSE(said());
    ptm::SearchResp nobody;
    nobody.set_key("无人");
    m_Board->RefreshItems(nobody);
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_TRUE(said());
    EXPECT_EQ(m_Board->noResultLab->GetText(), GameEntry::GetString("UIRankBoard.NoResult"));
    ptm::SearchResp found;
    found.set_key("小");
    *found.add_items() = RankItem(55, "小明", 10.0f, 10.0f);
    m_Board->RefreshItems(found);
    EXPECT_FALSE(said());
    m_Board->RefreshItems(nobody);
    ptm::RankBoardResp page;
    page.set_page(1);
    page.set_totalpage(1);
    m_Board->RefreshItems(page);
    EXPECT_FALSE(said());
    m_Board->RefreshItems(nobody);
    m_Board->Show();
    EXPECT_FALSE(said());
}

TEST_F(RankBoardTest, WhileThePortfolioIsOpenItTakesOverThePrices) {
    Hold(3, 1, 8.0f, 8.0f);
    Open();
    // One item with id 3, the same stock the player holds, so board and portfolio each have a row
    // for it and the two can be told apart.
    m_Board->RefreshItems(Page(1, 1, 1, 3));
    m_Board->mineStockBtn->Press();
    UIPlayerStocks& portfolio = *m_Board->playerStockPanel;
    EXPECT_TRUE(portfolio.GetGameObject()->ActiveInHierarchy());
    engine::Engine::RunFrames(1);
    // Only the portfolio asks, for its own rows.
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(PriceIds(sent[0]), std::vector<std::uint64_t>{3});
    // Past the board's first poll at one second but short of the portfolio's next one at three, so
    // a request seen here would be the board's.
    Step(2.05);
    EXPECT_TRUE(TakeSent().empty());

    ptm::StockPriceResp prices;
    (*prices.mutable_items())[3] = 9.0f;
    // The answer still enters through the board, which passes it on to the open portfolio and
    // leaves its own row at 10.00.
    m_Board->UpdatePrices(prices);
    EXPECT_EQ(portfolio.stockItems->at(3)->priceLab->GetText(), "9.00");
    EXPECT_EQ(m_Board->rankItems[0]->price->GetText(), "10.00");

    // Closing the portfolio gives the prices back to the board.
    portfolio.closeBtn->Press();
    // The same answer as before now reaches the board's row, so the change comes from closing the
    // portfolio alone.
    m_Board->UpdatePrices(prices);
    EXPECT_EQ(m_Board->rankItems[0]->price->GetText(), "9.00");
}

} // namespace

} // namespace rb::test
