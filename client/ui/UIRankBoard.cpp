#include "ui/UIRankBoard.h"

#include <cstdint>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "ui/ClickBindings.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoardItem.h"

namespace rb {

namespace {

void PlayClick() {
    SoundComponentExt::PlayUI(GameEntry::Sound, Constant::AudioClip::Click);
}

} // namespace

void UIRankBoard::Awake() {
    // Hidden from the start: the HUD's form is drawn, and may be pressed, before its Start hides the board.
    GetGameObject()->SetActive(false);
    if (playerStockPanel == nullptr) {
        playerStockPanel = GetComponentInChildren<UIPlayerStocks>(true);
    }
    if (playerStockPanel != nullptr) {
        playerStockPanel->Hide();
    } else {
        engine::Log::Error("UIRankBoard: no portfolio panel below " + GetGameObject()->Name());
    }
    BindClicks(this, {{leftBtn, &UIRankBoard::OnClickLeft},
                      {rightBtn, &UIRankBoard::OnClickRight},
                      {searchBtn, &UIRankBoard::OnClickSearch},
                      {mineStockBtn, &UIRankBoard::OnClickMineStock},
                      {closeBtn, &UIRankBoard::Hide}});
}

void UIRankBoard::Show() {
    curPage = 1;
    ClientAPI& api = ClientAPI::Instance();
    api.RequestRankBoard(1);
    api.RequestMineRank();
    api.RequestPlayerStock();
    GetGameObject()->SetActive(true);
    // Opening an open board again keeps one timer, not two.
    CancelInvoke(PriceTimer);
    InvokeRepeating(PriceTimer, PriceDelay, PriceInterval, [this] { RequestPrices(); });
    EnableSearchBtn();
    curSearchKey.clear();
    ShowNoResult(false);
}

void UIRankBoard::Hide() {
    GetGameObject()->SetActive(false);
    CancelInvoke(PriceTimer);
}

bool UIRankBoard::IsShown() const {
    return GetGameObject()->ActiveSelf();
}

bool UIRankBoard::IsPortfolioShown() const {
    return playerStockPanel != nullptr && playerStockPanel->GetGameObject()->ActiveSelf();
}

void UIRankBoard::ShowRows(const google::protobuf::RepeatedPtrField<ptm::RankBoardItem>& items) {
    // Clearing all slots first keeps rows of a fuller page from staying behind: with 10 slots and
    // 7 items, the last 3 remain hidden.
    for (UIRankBoardItem* row : rankItems) {
        if (row != nullptr) {
            row->GetGameObject()->SetActive(false);
        }
    }
    if (static_cast<std::size_t>(items.size()) > rankItems.size()) {
        engine::Log::Warning("UIRankBoard: " + std::to_string(items.size()) + " items for " +
                             std::to_string(rankItems.size()) + " rows; the rest are left out");
    }
    // Stops at the shorter of the two lists, so 12 items in 10 slots show the first 10. An empty
    // slot pointer uses up its item; the item does not move to the next slot.
    for (std::size_t i = 0; i < rankItems.size() && i < static_cast<std::size_t>(items.size()); ++i) {
        if (rankItems[i] != nullptr) {
            rankItems[i]->Show(items[static_cast<int>(i)]);
        }
    }
}

void UIRankBoard::RefreshItems(const ptm::RankBoardResp& data) {
    if (!IsShown()) {
        return;
    }
    totalPage = data.totalpage();
    curPage = data.page();
    ShowRows(data.items());
    ShowNoResult(false);
}

void UIRankBoard::RefreshItems(const ptm::SearchResp& data) {
    if (!IsShown()) {
        return;
    }
    ShowRows(data.items());
    ShowNoResult(data.items().empty());
    curSearchKey = data.key();
}

void UIRankBoard::ShowNoResult(bool bShow) {
    if (noResultLab != nullptr) {
        noResultLab->GetGameObject()->SetActive(bShow);
    }
}

void UIRankBoard::RefreshMineRank(const ptm::RankBoardItem& data) {
    if (mineItem != nullptr) {
        mineItem->Show(data);
    }
}

void UIRankBoard::RequestPrices() {
    // The portfolio runs its own price timer while it is open.
    if (IsPortfolioShown()) {
        return;
    }
    std::vector<std::uint64_t> ids;
    for (const UIRankBoardItem* row : rankItems) {
        // Hidden slots may still carry the stock id of an earlier page, so only active ones are
        // asked for.
        if (row != nullptr && row->GetGameObject()->ActiveSelf()) {
            ids.push_back(row->StockID);
        }
    }
    if (PlayerData::Instance() != nullptr) {
        // Added even when the player's stock is also in a visible row, so the id can occur twice
        // in the request.
        ids.push_back(PlayerData::Instance()->Propertys.StockID);
    }
    ClientAPI::Instance().RequestStockPrices(ids);
}

void UIRankBoard::UpdatePrices(const ptm::StockPriceResp& data) {
    if (IsPortfolioShown()) {
        playerStockPanel->UpdatePrice(data);
        return;
    }
    for (UIRankBoardItem* row : rankItems) {
        if (row == nullptr) {
            continue;
        }
        // A stock that is not in the answer keeps the price it shows.
        if (const auto found = data.items().find(row->StockID); found != data.items().end()) {
            row->UpdatePrice(found->second);
        }
    }
    if (mineItem != nullptr) {
        if (const auto found = data.items().find(mineItem->StockID); found != data.items().end()) {
            mineItem->UpdatePrice(found->second);
        }
    }
}

void UIRankBoard::OnClickLeft() {
    if (curPage > 1) {
        // Moves on before the answer arrives, so two quick clicks on page 5 ask for pages 4 and 3.
        // On page 1 the click does nothing and stays silent.
        --curPage;
        ClientAPI::Instance().RequestRankBoard(curPage);
        PlayClick();
    }
}

void UIRankBoard::OnClickRight() {
    // A total of 0 means that no page has arrived yet, so there is nothing to turn to; on page 3
    // of 3 no request is sent either.
    if (totalPage != 0 && curPage < totalPage) {
        ++curPage;
        ClientAPI::Instance().RequestRankBoard(curPage);
        PlayClick();
    }
}

void UIRankBoard::OnClickSearch() {
    PlayClick();
    if (searchKey == nullptr) {
        return;
    }
    const std::string& text = searchKey->GetText();
    // Skips an empty name and the one whose result was shown last.
    if (text.empty() || text == curSearchKey) {
        return;
    }
    ClientAPI::Instance().RequestSearch(text);
    if (searchBtn != nullptr) {
        searchBtn->SetInteractable(false);
    }
    // The button comes back after 1 second whether or not an answer has arrived.
    Invoke(SearchTimer, SearchLock, [this] { EnableSearchBtn(); });
}

void UIRankBoard::EnableSearchBtn() {
    if (searchBtn != nullptr) {
        searchBtn->SetInteractable(true);
    }
}

void UIRankBoard::OnClickMineStock() {
    PlayClick();
    if (playerStockPanel != nullptr) {
        playerStockPanel->Show();
    }
}

} // namespace rb
