#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class Text;
class InputField;
} // namespace rb::engine

namespace rb {

class UIPlayerStocks;
class UIRankBoardItem;

// The market view, a panel of the main HUD: a page of the server's ranking of all player stocks, the player's
// own stock, a name search, live prices, and the portfolio as its sub-panel.
class UIRankBoard : public engine::Behaviour {
public:
    static constexpr const char* PriceTimer = "RequestPrices";
    static constexpr float PriceDelay = 1.0f;
    static constexpr float PriceInterval = 2.0f;
    static constexpr const char* SearchTimer = "EnableSearchBtn";
    static constexpr float SearchLock = 1.0f;

    // Set in the template. The row slots of one page; their number is the page size.
    std::vector<UIRankBoardItem*> rankItems;
    UIRankBoardItem* mineItem = nullptr;
    // The template puts the portfolio below the board before the board is created; found there when not set.
    UIPlayerStocks* playerStockPanel = nullptr;
    engine::InputField* searchKey = nullptr;
    engine::Button* searchBtn = nullptr;
    // Says that a search found nobody, where the rows would be.
    engine::Text* noResultLab = nullptr;
    int curPage = 1;
    // As the server last reported it; 0 until a page has arrived.
    int totalPage = 0;
    // The key of the search result shown; empty after Show.
    std::string curSearchKey;
    // The controls of the other notifications, set in the template.
    engine::Button* leftBtn = nullptr;
    engine::Button* rightBtn = nullptr;
    engine::Button* mineStockBtn = nullptr;
    // Closes the board (Hide); the HUD's rank-board button opens it again.
    engine::Button* closeBtn = nullptr;

    void Awake() override;

    void Show();
    void Hide();
    void RefreshItems(const ptm::RankBoardResp& data);
    void RefreshItems(const ptm::SearchResp& data);
    void RefreshMineRank(const ptm::RankBoardItem& data);
    void UpdatePrices(const ptm::StockPriceResp& data);
    void RequestPrices();
    void OnClickLeft();
    void OnClickRight();
    void OnClickSearch();
    void EnableSearchBtn();
    void OnClickMineStock();

private:
    bool IsShown() const;
    bool IsPortfolioShown() const;
    void ShowNoResult(bool bShow);
    // Hides every row slot, then shows the items in order in the slots there are.
    void ShowRows(const google::protobuf::RepeatedPtrField<ptm::RankBoardItem>& items);
};

} // namespace rb
