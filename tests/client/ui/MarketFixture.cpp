/*
 * Builds the stock detail and rank board panels under one canvas, seeds a local player, and reads
 * back what the client sent over the loopback gateway. SetUp connects and sets the player before
 * it creates the panels, then drains the requests sent so far, so a test sees only its own.
 * TakeSent moves a cursor through the recorded frames, and Step lets the panels' timers run.
 */
#include "ui/MarketFixture.h"

#include <algorithm>

#include "engine/StageLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "login/PlayerData.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/StockQuote.h"
#include "ui/TemplateInstance.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRankBoard.h"
#include "ui/UIStockDetail.h"

namespace rb::test {

namespace {

// Returns null after a non-fatal failure when the template holds no T, so the caller has to check
// the result; SetUp does so for both panels at once.
template <class T>
T* Place(engine::GameObject* canvas, const std::string& panel) {
    engine::GameObject* holder = engine::GameObject::CreateUI(panel, canvas->GetTransform());
    engine::RectTransform* rect = holder->GetRectTransform();
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    // Named before it is created, as a loaded file would have it.
    holder->SetActive(false);
    holder->AddComponent<TemplateInstance>()->asset = "Assets/ProjectRes/UI/" + panel + ".mold";
    holder->SetActive(true);
    T* found = holder->GetComponentInChildren<T>(true);
    EXPECT_NE(found, nullptr) << panel;
    return found;
}

} // namespace

void MarketFixture::SetUp() {
    GatewayFixture::SetUp();
    engine::Canvas::SetScreenSize({1080.0f, 1920.0f});
    RegisterGameUIComponents();
    Connect();
    auto player = std::make_unique<PlayerData>();
    player->Propertys.Money = 100.0f;
    player->Propertys.StockID = OwnStockID;
    PlayerData::SetInstance(std::move(player));

    engine::GameObject* service = engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/MessageBox.mold");
    ASSERT_NE(service, nullptr);
    // The loaded object is only the source of the copy. It is destroyed so that the instance is
    // the one service left.
    engine::Object::Instantiate(service);
    engine::Object::Destroy(service);
    engine::GameObject* canvas = engine::GameObject::CreateUI("UIGame");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    m_Detail = Place<UIStockDetail>(canvas, "UIStockDetail");
    m_Board = Place<UIRankBoard>(canvas, "UIRankBoard");
    ASSERT_TRUE(m_Detail != nullptr && m_Board != nullptr);
    // As the HUD does before its first frame.
    m_Board->Hide();
    m_Detail->GetGameObject()->SetActive(false);
    engine::Engine::RunFrames(2);
    TakeSent();
}

void MarketFixture::TearDown() {
    PlayerData::SetInstance(nullptr);
    GatewayFixture::TearDown();
}

void MarketFixture::Step(double seconds) {
    constexpr double kFrame = 1.0 / 60.0;
    // The last frame is cut to what remains: 0.02 s runs one frame of 1/60 s and one of about
    // 0.0033 s. The 1e-9 limit keeps rounding residue from adding an extra frame.
    for (double left = seconds; left > 1e-9; left -= kFrame) {
        engine::Engine::GetManualClock()->Advance(std::min(kFrame, left));
        engine::Engine::Frame();
    }
}

std::vector<WireFrame> MarketFixture::TakeSent() {
    ClientAPI::Instance().RequestDebugAOIData();
    std::vector<WireFrame> frames;
    std::size_t marker = 0;
    EXPECT_TRUE(RunUntil([&] {
        // The whole recording is split again at each poll, so m_Taken and marker are indexes into
        // everything received since connecting.
        frames = SplitFrames(m_Peer->Received());
        for (marker = m_Taken; marker < frames.size(); ++marker) {
            if (frames[marker].Id == ptm::Cmd_DebugAOIReq) {
                return true;
            }
        }
        return false;
    }));
    std::vector<WireFrame> batch;
    for (std::size_t i = m_Taken; i < marker && i < frames.size(); ++i) {
        if (frames[i].Id != ptm::Cmd_HeartBeat) {
            batch.push_back(frames[i]);
        }
    }
    // Steps over the marker as well: with the marker at index 3, the next call starts at 4.
    m_Taken = marker + 1;
    return batch;
}

std::vector<int> MarketFixture::Ids(const std::vector<WireFrame>& frames) {
    std::vector<int> ids;
    for (const WireFrame& frame : frames) {
        ids.push_back(frame.Id);
    }
    return ids;
}

std::vector<std::uint64_t> MarketFixture::PriceIds(const WireFrame& frame) {
    EXPECT_EQ(frame.Id, ptm::Cmd_StockPriceReq);
    const auto request = Decode<ptm::StockPriceReq>(frame);
    return {request.dbids().begin(), request.dbids().end()};
}

// Creates the holdings on first use and replaces an entry with the same id. Only the record
// changes, so a test calls the panel's Show afterwards to get rows from it.
void MarketFixture::Hold(std::uint64_t id, int count, float buyPrice, float price, bool broken) {
    PlayerData& player = *PlayerData::Instance();
    if (!player.Stocks) {
        player.Stocks.emplace();
    }
    ptm::PlayerStockItem item;
    item.set_stockid(id);
    item.set_count(count);
    item.set_stockname("股东" + std::to_string(id));
    item.set_buyprice(buyPrice);
    item.set_price(price);
    item.set_isbroken(broken);
    (*player.Stocks)[id] = item;
}

ptm::RankBoardItem MarketFixture::RankItem(std::uint64_t id, const std::string& name, float price, float basePrice) {
    ptm::RankBoardItem item;
    item.set_dbid(id);
    item.set_playername(name);
    item.set_price(price);
    item.set_baseprice(basePrice);
    return item;
}

std::string MarketFixture::BoxText() {
    const UIMsgBox* box = MessageBox::Instance() != nullptr ? MessageBox::Instance()->msgBox : nullptr;
    // The label keeps its text after the box is hidden, so IsShow decides whether that text
    // counts.
    return box != nullptr && box->IsShow() ? box->content->GetText() : std::string();
}

bool MarketFixture::IsRed(const engine::Text& label) {
    return label.GetColor() == StockQuote::RiseColor;
}

bool MarketFixture::IsGreen(const engine::Text& label) {
    return label.GetColor() == StockQuote::FallColor;
}

} // namespace rb::test
