#pragma once

#include <cstdint>

#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class Text;
} // namespace rb::engine

namespace rb {

// One row of the rank board (a page row or the player's own stock): name, 8-digit id, price and its rise
// against the stock's base price.
class UIRankBoardItem : public engine::Behaviour {
public:
    // Set in the template.
    engine::Text* playerName = nullptr;
    engine::Text* price = nullptr;
    engine::Text* priceRise = nullptr;
    engine::Text* dbid = nullptr;
    engine::Button* dealBtn = nullptr;
    std::uint64_t StockID = 0;
    float BasePrice = 0.0f;
    float Price = 0.0f;

    void Awake() override;

    void Show(const ptm::RankBoardItem& data);
    void UpdatePrice(float v);
    void SetColor();
    // Opens the stock detail measured against the base price.
    void OnClickDeal();

private:
    void ShowPrice();
};

} // namespace rb
