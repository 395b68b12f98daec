/*
 * Builds a row for each stock in the player's record and keeps the rows in a map by stock id. Show
 * rebuilds them all and starts a repeating price request; the answer comes in through UpdatePrice,
 * which finds its rows in that map. Hide stops the requests but leaves the rows in place until the
 * next Show.
 */
#include "ui/UIPlayerStocks.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "ui/UIPlayerStockItem.h"

namespace rb {

void UIPlayerStocks::Awake() {
    if (closeBtn != nullptr) {
        closeBtn->OnClick().AddListener([this] { Hide(); });
    }
}

void UIPlayerStocks::Show() {
    GetGameObject()->SetActive(true);
    if (stockItems) {
        // The map holds the row pointers, so the objects are destroyed before it is cleared.
        for (const auto& [id, row] : *stockItems) {
            engine::Object::Destroy(row->GetGameObject());
        }
        stockItems->clear();
    } else {
        stockItems.emplace();
    }
    const PlayerData* player = PlayerData::Instance();
    if (itemTemplate == nullptr || content == nullptr) {
        engine::Log::Error("UIPlayerStocks: no row template or content");
    } else if (player != nullptr && player->Stocks) {
        // Clones are not activated one by one, so the template has to be active while they are
        // made. The break below still reaches the line that deactivates it.
        itemTemplate->SetActive(true);
        for (const auto& [id, item] : *player->Stocks) {
            engine::GameObject* clone = engine::Object::Instantiate(itemTemplate, content);
            auto* row = clone->GetComponent<UIPlayerStockItem>();
            if (row == nullptr) {
                engine::Log::Error("UIPlayerStocks: the row template has no UIPlayerStockItem");
                engine::Object::Destroy(clone);
                break;
            }
            row->Init(item);
            (*stockItems)[id] = row;
        }
        itemTemplate->SetActive(false);
    }
    // Opening an open panel again keeps one timer, not two.
    CancelInvoke(PriceTimer);
    // With a delay of 0 the first request does not wait for the 3 second interval.
    InvokeRepeating(PriceTimer, 0.0f, PriceInterval, [this] { RequestPrices(); });
}

void UIPlayerStocks::Hide() {
    GetGameObject()->SetActive(false);
    CancelInvoke(PriceTimer);
}

void UIPlayerStocks::RequestPrices() {
    std::vector<std::uint64_t> ids;
    if (stockItems) {
        for (const auto& [id, row] : *stockItems) {
            ids.push_back(id);
        }
    }
    ClientAPI::Instance().RequestStockPrices(ids);
}

void UIPlayerStocks::UpdatePrice(const ptm::StockPriceResp& data) {
    if (!stockItems) {
        return;
    }
    // Prices for stocks without a row are skipped, and rows the answer does not mention keep their
    // last price.
    for (const auto& [id, value] : data.items()) {
        if (const auto row = stockItems->find(id); row != stockItems->end()) {
            row->second->UpdatePrice(value);
        }
    }
}

} // namespace rb
