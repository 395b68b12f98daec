#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "baseMsg.pb.h"
#include "engine/Behaviour.h"
#include "game.pb.h"
#include "ui/UIStockDetail.h"

namespace rb::engine {
class Animator;
class Button;
class Camera;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
class Texture;
class Transform;
} // namespace rb::engine

namespace rb {

class EventHelper;
class UICasino;
class UIRankBoard;

// The main in-game screen: the die with its face and cooldown ring, the money with its count and flying
// coins, the add-money and market buttons, and the hub that passes the market and casino answers on to the
// panels it holds. One per game; it registers itself when created.
class UIGame : public engine::Behaviour {
public:
    static constexpr float ThrowCost = 100.0f;
    // Advertisement rewards a day; beyond them only bankruptcy helps.
    static constexpr unsigned DailyAdRewards = 5;
    static constexpr const char* ThrowTimer = "DelayRequest";
    static constexpr float ThrowDelay = 1.0f;
    static constexpr const char* CoolDownTimer = "CoolDown";
    static constexpr float CoolDownTick = 0.1f;
    static constexpr int CoolDownTicks = 10;
    static constexpr float MoneyCountSeconds = 1.0f;
    static constexpr int FlyingCoins = 10;
    static constexpr float CoinFlightSeconds = 0.3f;
    // The deployment setting that turns the debug keys on ("1" or "true"); off unless set.
    static constexpr const char* DebugKeysSetting = "DEBUG_COMMANDS";
    // The box of a throw the server refused, before the error's name.
    static constexpr const char* ThrowRefusedText = "掷骰失败: ";

    // The HUD of the loaded form, or null.
    static UIGame* Instance() { return instance; }

    // Set in the form.
    engine::Image* cdComp = nullptr;
    engine::Image* defaultImage = nullptr;
    engine::Animator* diceAni = nullptr;
    // Faces 1 to 6, in that order.
    std::vector<std::shared_ptr<const engine::Texture>> diceNums;
    // The market panels come from their own templates below the form; found there at start when not set.
    UIRankBoard* rankBoard = nullptr;
    UIStockDetail* stockDetail = nullptr;
    engine::Text* moneyLab = nullptr;
    UICasino* casino = nullptr;
    engine::GameObject* moneyTemplate = nullptr;
    engine::Transform* MoneyIconPos = nullptr;
    engine::RectTransform* UIRect = nullptr;
    engine::Button* diceBtn = nullptr;
    engine::Button* addMoneyBtn = nullptr;
    engine::Button* rankBoardBtn = nullptr;
    // Found by the tag "GameCamera" at start.
    engine::Camera* gameCamera = nullptr;

    UIGame();
    // Authored fields only: every instance subscribes on its own.
    UIGame(const UIGame& other);
    UIGame& operator=(const UIGame&) = delete;
    ~UIGame() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnClickThrowDice();
    void DelayRequest();
    void OnClickAddMoney();
    void OnClickRankBoard();
    void OnDiceDataResp(const ptm::ThrowDiceResp& data);
    void HideStockDetail();
    void ShowAd();
    void UpdateMoney();
    void ClearMoney();
    // Coins fly from the money icon to where the world point is on screen.
    void ShowFlyMoney(const glm::vec3& worldPoint);
    // The face num + 1 over its whole texture; null for a face the die does not have.
    std::shared_ptr<const engine::Sprite> GetNumSprite(int num) const;

    // A number as a label shows it ("1,234", "-5", "12.5"); none for text that is no number.
    static std::optional<double> ReadLabelNumber(std::string_view text);

private:
    // The market and casino answers, passed on to the panel they are for; a missing panel is logged by the lookups.
    void SubscribeRelays();
    // A throw that will not be answered: the connection is gone, or the server refused it.
    void SubscribeThrowFailures();
    void OnServerError(const ptm::ServerError& error);
    void StopDice();
    void OnRankBoardResp(const ptm::RankBoardResp& resp);
    void OnMineRankResp(const ptm::MineRankResp& resp);
    void OnStockPriceResp(const ptm::StockPriceResp& resp);
    void OnShowStockDetail(const UIStockDetail::ShowParam& param);
    void OnStockHourHistroyResp(const ptm::StockHourHistroyResp& resp);
    void OnStockDayHistroyResp(const ptm::StockDayHistroyResp& resp);
    void OnBetResp(const ptm::BetResp& resp);
    void OnDealStockResp(const ptm::DealStockResp& resp);
    void OnSearchResp(const ptm::SearchResp& resp);
    UIRankBoard* RankBoard();
    UIStockDetail* StockDetail();
    void CoolDown();
    void CheckDebugKeys();

    inline static UIGame* instance = nullptr;
    std::unique_ptr<EventHelper> eventHelper;
    int m_CoolDownLeft = 0;
    bool m_bDebugKeys = false;
    // The throw request is out and its answer not yet in.
    bool m_bThrowSent = false;
};

} // namespace rb
