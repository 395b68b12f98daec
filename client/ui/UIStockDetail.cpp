#include "ui/UIStockDetail.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/event/EventComponent.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/StockQuote.h"
#include "ui/UIGame.h"

namespace rb {

namespace {

int UtcHour() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(now).count() % 24);
}

// A signed 32-bit whole number, surrounding blanks allowed; none for anything else, one out of range included.
std::optional<int> ParseInt32(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed here. The check
    // after it refuses "+-5", which would otherwise read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses "12a", where parsing stops at the letter with 12 already read.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Whole shares the money buys at the price. A price of 0 (or below) is no price to buy at: no shares.
int AffordableCount(float money, float price) {
    // Written as a negation so that a NaN price also yields 0.
    if (!(price > 0.0f)) {
        return 0;
    }
    // Money 100 at price 30 gives 3.33 and so 3 shares; negative money is raised to 0.
    return std::max(0, TextFormat::TruncateToInt(std::floor(static_cast<double>(money) / price)));
}

void PlayClick() {
    SoundComponentExt::PlayUI(GameEntry::Sound, Constant::AudioClip::Click);
}

} // namespace

void UIStockDetail::FireShow(const void* sender, const ShowParam& param) {
    if (GameEntry::Event == nullptr) {
        engine::Log::Error("UIStockDetail: no event component to open the stock detail");
        return;
    }
    // The parameters are copied to the heap, so the caller may pass a temporary, as the rank board
    // row does.
    GameEntry::Event->Fire(
        sender, std::make_shared<EventArgs>(Constant::UIEventDef::ShowStockDetail, std::make_shared<ShowParam>(param)));
}

void UIStockDetail::Awake() {
    // Hidden from the start: the HUD's form is drawn, and may be pressed, before its Start hides the panel.
    GetGameObject()->SetActive(false);
    for (auto [tab, color] : {std::pair{buyTab, &m_BuyTabColor}, std::pair{sellTab, &m_SellTabColor}}) {
        if (const auto* image = tab != nullptr ? tab->GetGameObject()->GetComponent<engine::Image>() : nullptr) {
            *color = image->GetColor();
        }
    }
    if (chart != nullptr) {
        chart->ClearXAxisData();
        for (int hour = 0; hour < HoursOfDay; ++hour) {
            chart->AddXAxisData(std::to_string(hour));
        }
    }
    if (buyBtn != nullptr) {
        buyBtn->OnClick().AddListener([this] { OnClickBuy(); });
    }
    if (sellBtn != nullptr) {
        sellBtn->OnClick().AddListener([this] { OnClickSell(); });
    }
    if (buyTab != nullptr) {
        buyTab->OnClick().AddListener([this] { OnClickSwitchBuy(); });
    }
    if (sellTab != nullptr) {
        sellTab->OnClick().AddListener([this] { OnClickSwitchSell(); });
    }
    if (closeBtn != nullptr) {
        closeBtn->OnClick().AddListener([this] { OnClickClose(); });
    }
    if (countSlider != nullptr) {
        countSlider->OnValueChanged().AddListener([this](float) { OnCountSliderChange(); });
    }
    if (countInput != nullptr) {
        countInput->OnEndEdit().AddListener([this](const std::string& val) { OnCountInputEnd(val); });
    }
}

// The fields are filled before the calls below because SetPricePanel measures against basePrice
// and OnClickSwitchBuy divides totalMoney by price. A missing PlayerData counts as no money, which
// makes the buy limit 0.
void UIStockDetail::Show(const ShowParam& data) {
    stockID = data.StockID;
    basePrice = data.BasePrice;
    price = data.Price;
    totalMoney = PlayerData::Instance() != nullptr ? PlayerData::Instance()->Propertys.Money : 0.0f;
    GetGameObject()->SetActive(true);
    ClientAPI::Instance().RequestHourPrices(stockID);
    SetPricePanel(data.Price);
    // Opening an open panel again keeps one timer, not two.
    CancelInvoke(PriceTimer);
    // The first delay of 0 asks for a price without waiting for an interval; Hide cancels the
    // repetition.
    InvokeRepeating(PriceTimer, 0.0f, PriceInterval, [this] { RequsetStockPrice(); });
    OnClickSwitchBuy();
}

void UIStockDetail::Hide() {
    PlayClick();
    GetGameObject()->SetActive(false);
    CancelInvoke();
}

void UIStockDetail::OnClickClose() {
    if (UIGame::Instance() == nullptr) {
        engine::Log::Error("UIStockDetail: no HUD to close the stock detail");
        return;
    }
    UIGame::Instance()->HideStockDetail();
}

void UIStockDetail::UpdatePrices(const ptm::StockPriceResp& data) {
    // An answer without this stock leaves the labels as they are. Only the labels change
    // otherwise: price, and with it the buy limit, stays at the opening value.
    const auto found = data.items().find(stockID);
    if (found != data.items().end()) {
        SetPricePanel(found->second);
    }
}

void UIStockDetail::RequsetStockPrice() {
    ClientAPI::Instance().RequestStockPrices({stockID});
}

void UIStockDetail::RefreshHourHistroy(const ptm::StockHourHistroyResp& data) {
    if (chart == nullptr) {
        return;
    }
    chart->ClearSeriesData(0);
    m_Hours.clear();
    if (data.prices().empty()) {
        return;
    }
    // The hours still to come today hold yesterday's or the issue price; drawn, the line would fall to them.
    const int hour = CurrentHour != nullptr ? CurrentHour() : UtcHour();
    const int drawn = std::min(data.prices_size(), std::clamp(hour, 0, HoursOfDay - 1) + 1);
    m_Hours.assign(data.prices().begin(), data.prices().begin() + drawn);
    chart->SetTitle(data.stockname());
    DrawHours();
}

void UIStockDetail::DrawHours() {
    if (chart == nullptr || m_Hours.empty()) {
        return;
    }
    chart->ClearSeriesData(0);
    SetYMinMax(m_Hours);
    for (float value : m_Hours) {
        chart->AddData(0, value);
    }
}

void UIStockDetail::MarkTab(EDeal mode) {
    const auto paint = [](engine::Button* tab, const engine::Color& color, bool bActive) {
        auto* image = tab != nullptr ? tab->GetGameObject()->GetComponent<engine::Image>() : nullptr;
        if (image != nullptr) {
            image->SetColor(bActive ? color : engine::Color(color.r * 0.4f, color.g * 0.4f, color.b * 0.45f, color.a));
        }
    };
    paint(buyTab, m_BuyTabColor, mode == EDeal::Buy);
    paint(sellTab, m_SellTabColor, mode == EDeal::Sell);
}

void UIStockDetail::RefreshDayHistroy(const ptm::StockDayHistroyResp&) {}

void UIStockDetail::OnClickSwitchBuy() {
    PlayClick();
    if (buyBtn != nullptr) {
        buyBtn->GetGameObject()->SetActive(true);
    }
    if (sellBtn != nullptr) {
        sellBtn->GetGameObject()->SetActive(false);
    }
    dealStatus = EDeal::Buy;
    MarkTab(dealStatus);
    maxCount = AffordableCount(totalMoney, price);
    if (countSlider != nullptr) {
        countSlider->SetValue(0.0f);
    }
}

void UIStockDetail::OnClickSwitchSell() {
    PlayClick();
    if (buyBtn != nullptr) {
        buyBtn->GetGameObject()->SetActive(false);
    }
    if (sellBtn != nullptr) {
        sellBtn->GetGameObject()->SetActive(true);
    }
    dealStatus = EDeal::Sell;
    MarkTab(dealStatus);
    maxCount = 0;
    if (const PlayerData* player = PlayerData::Instance(); player != nullptr && player->Stocks) {
        if (const auto held = player->Stocks->find(stockID); held != player->Stocks->end()) {
            maxCount = held->second.count();
        }
    }
    if (countSlider != nullptr) {
        countSlider->SetValue(0.0f);
    }
}

// Text that is no number gives 0 and "-3" gives -3; the callers' test for a count above 0 stops
// both from being sent.
int UIStockDetail::CountToTrade() const {
    const std::optional<int> count = countInput != nullptr ? ParseInt32(countInput->GetText()) : std::nullopt;
    return count.value_or(0);
}

void UIStockDetail::OnClickBuy() {
    PlayClick();
    if (const int count = CountToTrade(); count > 0) {
        ClientAPI::Instance().RequestBuyStock(stockID, count);
    }
}

void UIStockDetail::OnClickSell() {
    PlayClick();
    if (const int count = CountToTrade(); count > 0) {
        ClientAPI::Instance().RequestSellStock(stockID, count);
    }
}

void UIStockDetail::OnCountSliderChange() {
    if (countSlider == nullptr || countInput == nullptr) {
        return;
    }
    // The slider value acts as a fraction of maxCount: 0.5 of 7 is 3.5 and shows as 3.
    countInput->SetText(
        std::to_string(TextFormat::TruncateToInt(static_cast<double>(countSlider->Value()) * maxCount)));
}

void UIStockDetail::OnCountInputEnd(const std::string& val) {
    // With maxCount 12, "50" becomes 12, while "-3" and "abc" become 0. The result is written back
    // even when it is in range, which also tidies " +5 " to "5".
    int count = ParseInt32(val).value_or(0);
    if (count > maxCount) {
        count = maxCount;
    } else if (count < 0) {
        count = 0;
    }
    if (countInput != nullptr) {
        countInput->SetText(std::to_string(count));
    }
}

void UIStockDetail::OnDealStock(const ptm::DealStockResp& data) {
    SoundComponentExt::PlayUI(GameEntry::Sound, Constant::AudioClip::StockDeal);
    totalMoney = data.resultmoney();
    std::string text;
    if (data.isbuy()) {
        OnClickSwitchBuy();
        text = TextFormat::Format("买入{0}股成功", data.changecount());
    } else {
        OnClickSwitchSell();
        text = TextFormat::Format("卖出{0}股成功", data.changecount());
    }
    if (MessageBox::Instance() == nullptr) {
        engine::Log::Error("UIStockDetail: no message box for " + engine::Log::Printable(text));
        return;
    }
    MessageBox::Instance()->ShowOkBox(text);
}

void UIStockDetail::SetPricePanel(float p) {
    const float change = p - basePrice;
    if (priceLab != nullptr) {
        priceLab->SetText(TextFormat::Fixed(p, 2));
    }
    if (priceRise != nullptr) {
        // The percent format multiplies by 100 again, so the label shows the plain fraction with a percent sign.
        priceRise->SetText(TextFormat::Percent(StockQuote::Rise(p, basePrice) / 100.0f));
    }
    if (priceChange != nullptr) {
        priceChange->SetText(TextFormat::Fixed(change, 2));
    }
    StockQuote::Paint(change > 0.0f, {priceLab, priceRise, priceChange});
    // The chart's current hour is the price shown, so a trade or an update never leaves the line behind it.
    if (!m_Hours.empty() && m_Hours.back() != p) {
        m_Hours.back() = p;
        DrawHours();
    }
}

void UIStockDetail::SetYMinMax(std::span<const float> prices) {
    if (prices.empty() || chart == nullptr) {
        return;
    }
    const float first = prices.front();
    float low = first;
    float high = first;
    for (float q : prices.subspan(1)) {
        if (q > high) {
            high = q;
        } else if (q < low) {
            low = q;
        }
    }
    // The larger distance is used on both sides. Prices 20, 23, 18 reach 2 below and 3 above the
    // first, so the axis runs from 17 to 23.
    const float span = std::max({first - low, high - first, 1.0f});
    chart->ClearYAxisData();
    chart->SetYMinMaxType(engine::LineChart::MinMaxType::Custom);
    // The lower end stops at 0: a flat 0.4 has a span of 1, so -0.6 becomes 0 and the top of 1.4
    // rounds up to 2.
    chart->SetYRange(first - span < 0.0f ? 0.0f : std::floor(first - span), std::ceil(first + span));
}

} // namespace rb
