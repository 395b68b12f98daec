#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class Text;
} // namespace rb::engine

namespace rb {

// One holding of the portfolio: name, shares, price paid, current price and the gain on what was paid.
class UIPlayerStockItem : public engine::Behaviour {
public:
    // Set in the template row.
    engine::Text* priceLab = nullptr;
    engine::Text* risePrice = nullptr;
    engine::Text* stockName = nullptr;
    engine::Text* count = nullptr;
    engine::Text* buyPriceLab = nullptr;
    engine::Button* dealBtn = nullptr;
    float buyPrice = 0.0f;
    float price = 0.0f;

    std::uint64_t StockID() const { return m_StockID; }
    void SetStockID(std::uint64_t id) { m_StockID = id; }

    void Awake() override;

    void Init(const ptm::PlayerStockItem& data);
    void UpdatePrice(float value);
    void SetTextColor();
    // Opens the stock detail measured against the price paid.
    void OnClickDealBtn();

private:
    void ShowPrice();

    std::uint64_t m_StockID = 0;
};

} // namespace rb
