#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb {

class UIPlayerStockItem;

// The local player's holdings, a sub-panel of the rank board: one row per held stock, taken from the
// player's record when shown, with prices refreshed every 3 seconds while it is open.
class UIPlayerStocks : public engine::Behaviour {
public:
    static constexpr const char* PriceTimer = "RequestPrices";
    static constexpr float PriceInterval = 3.0f;

    // Set in the template.
    engine::Transform* content = nullptr;
    // Carries a UIPlayerStockItem; inactive except while rows are cloned from it.
    engine::GameObject* itemTemplate = nullptr;
    // A close control of the panel.
    engine::Button* closeBtn = nullptr;
    // The rows by stock id; none until first shown.
    std::optional<std::map<std::uint64_t, UIPlayerStockItem*>> stockItems;

    void Awake() override;

    void Show();
    void Hide();
    void RequestPrices();
    void UpdatePrice(const ptm::StockPriceResp& data);
};

} // namespace rb
