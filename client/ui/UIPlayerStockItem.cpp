/*
 * Fills one portfolio row and keeps its price, gain and colour in step. Init stores both prices
 * before anything is derived from them; later updates change only the current price and redraw
 * from the stored purchase price. A click on the deal button hands the stock id and both prices to
 * the stock detail.
 */
#include "ui/UIPlayerStockItem.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "shell/TextFormat.h"
#include "ui/StockQuote.h"
#include "ui/UIStockDetail.h"

namespace rb {

void UIPlayerStockItem::Awake() {
    // Rows are clones, and a cloned button starts without listeners.
    if (dealBtn != nullptr) {
        dealBtn->OnClick().AddListener([this] { OnClickDealBtn(); });
    }
}

void UIPlayerStockItem::Init(const ptm::PlayerStockItem& data) {
    buyPrice = data.buyprice();
    price = data.price();
    if (buyPriceLab != nullptr) {
        buyPriceLab->SetText(TextFormat::Fixed(buyPrice, 2));
    }
    if (stockName != nullptr) {
        stockName->SetText(data.stockname());
    }
    ShowPrice();
    if (count != nullptr) {
        count->SetText(std::to_string(data.count()));
    }
    m_StockID = data.stockid();
    SetTextColor();
    // A bankrupt player's stock cannot be traded from here.
    if (dealBtn != nullptr) {
        dealBtn->GetGameObject()->SetActive(!data.isbroken());
    }
}

void UIPlayerStockItem::UpdatePrice(float value) {
    price = value;
    ShowPrice();
    SetTextColor();
}

void UIPlayerStockItem::ShowPrice() {
    if (priceLab != nullptr) {
        priceLab->SetText(TextFormat::Fixed(price, 2));
    }
    if (risePrice != nullptr) {
        risePrice->SetText(TextFormat::Percent(StockQuote::Rise(price, buyPrice)));
    }
}

void UIPlayerStockItem::SetTextColor() {
    StockQuote::Paint(price - buyPrice > 0.0f, {priceLab, risePrice});
}

void UIPlayerStockItem::OnClickDealBtn() {
    UIStockDetail::FireShow(this, {m_StockID, buyPrice, price});
}

} // namespace rb
