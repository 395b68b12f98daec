#include "ui/UIRankBoardItem.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/TextFormat.h"
#include "ui/StockQuote.h"
#include "ui/UIStockDetail.h"

namespace rb {

void UIRankBoardItem::Awake() {
    if (dealBtn != nullptr) {
        dealBtn->OnClick().AddListener([this] { OnClickDeal(); });
    }
}

void UIRankBoardItem::Show(const ptm::RankBoardItem& data) {
    if (playerName != nullptr) {
        playerName->SetText(data.playername());
    }
    if (dbid != nullptr) {
        dbid->SetText(TextFormat::ZeroPadded(static_cast<std::int64_t>(data.dbid()), 8));
    }
    StockID = data.dbid();
    BasePrice = data.baseprice();
    Price = data.price();
    ShowPrice();
    GetGameObject()->SetActive(true);
    SetColor();
}

void UIRankBoardItem::UpdatePrice(float v) {
    Price = v;
    ShowPrice();
    SetColor();
}

void UIRankBoardItem::ShowPrice() {
    if (price != nullptr) {
        price->SetText(TextFormat::Fixed(Price, 2));
    }
    if (priceRise != nullptr) {
        // The percent format multiplies by 100 again, so the label shows the plain fraction with a percent sign.
        priceRise->SetText(TextFormat::Percent(StockQuote::Rise(Price, BasePrice) / 100.0f));
    }
}

void UIRankBoardItem::SetColor() {
    // Unlike the detail and the portfolio, an unchanged price counts as risen here.
    StockQuote::Paint(BasePrice <= Price, {price, priceRise});
}

void UIRankBoardItem::OnClickDeal() {
    UIStockDetail::FireShow(this, {StockID, BasePrice, Price});
}

} // namespace rb
