#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "game.pb.h"

namespace rb::engine {
class Button;
class InputField;
class LineChart;
class Slider;
class Text;
} // namespace rb::engine

namespace rb {

// One stock: its price against a reference, the hourly chart, and buying or selling a number of shares.
// A panel of the main HUD, which opens it on ShowStockDetail and relays the price, history and deal answers.
class UIStockDetail : public engine::Behaviour {
public:
    // The user data of ShowStockDetail.
    struct ShowParam {
        std::uint64_t StockID = 0;
        // What change and rise are measured against: the stock's base price from the rank board, the price
        // the player paid from the portfolio.
        float BasePrice = 0.0f;
        float Price = 0.0f;
    };

    enum class EDeal { Buy = 0, Sell = 1 };

    static constexpr const char* PriceTimer = "RequsetStockPrice";
    static constexpr float PriceInterval = 2.0f;
    static constexpr int HoursOfDay = 24;

    // Set in the template.
    engine::LineChart* chart = nullptr;
    engine::Text* priceLab = nullptr;
    engine::Text* priceRise = nullptr;
    engine::Text* priceChange = nullptr;
    engine::Button* sellBtn = nullptr;
    engine::Button* buyBtn = nullptr;
    engine::Slider* countSlider = nullptr;
    engine::InputField* countInput = nullptr;
    float basePrice = 0.0f;
    // The price at opening; the buy maximum divides by it even after updates show another.
    float price = 0.0f;
    std::uint64_t stockID = 0;
    float totalMoney = 0.0f;
    EDeal dealStatus = EDeal::Buy;
    int maxCount = 0;
    // The controls of the other notifications, set in the template.
    engine::Button* closeBtn = nullptr;
    engine::Button* buyTab = nullptr;
    engine::Button* sellTab = nullptr;

    // Fires ShowStockDetail with the parameters (the HUD opens the panel on it); `sender` is the row.
    static void FireShow(const void* sender, const ShowParam& param);

    void Awake() override;

    void Show(const ShowParam& data);
    void Hide();
    void OnClickClose();
    void UpdatePrices(const ptm::StockPriceResp& data);
    void RequsetStockPrice();
    void RefreshHourHistroy(const ptm::StockHourHistroyResp& data);
    // The daily history is never asked for; an answer changes nothing.
    void RefreshDayHistroy(const ptm::StockDayHistroyResp& data);
    void OnClickSwitchBuy();
    void OnClickSwitchSell();
    void OnClickBuy();
    void OnClickSell();
    void OnCountSliderChange();
    void OnCountInputEnd(const std::string& val);
    void OnDealStock(const ptm::DealStockResp& data);
    void SetPricePanel(float p);
    // The y axis centred on the first price, at least 1 either way.
    void SetYMinMax(std::span<const float> prices);

    // The hour of the day (0 to 23) the server's hourly prices are counted in: UTC, as its clock. Hours after
    // it have no price yet today and are not drawn.
    inline static int (*CurrentHour)() = nullptr;

private:
    // Draws the hours that have a price, the last one at the price the panel shows.
    void DrawHours();
    // The active mode's tab in its own colour, the other dimmed.
    void MarkTab(EDeal mode);

    std::vector<float> m_Hours;
    engine::Color m_BuyTabColor{1.0f};
    engine::Color m_SellTabColor{1.0f};
    // The count the input holds, or none when it is no whole number above 0.
    int CountToTrade() const;
};

} // namespace rb
