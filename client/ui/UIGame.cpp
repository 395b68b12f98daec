#include "ui/UIGame.h"

#include <random>

#include "ads/MonetizatioUtility.h"
#include "baseMsg.pb.h"
#include "board/GridMap.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "engine/DecimalText.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "net/EventDef.h"
#include "net/EventHelper.h"
#include "shell/Constant.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "shell/TextFormat.h"
#include "ui/ClickBindings.h"
#include "ui/MessageBox.h"
#include "ui/UICasino.h"
#include "ui/UIRankBoard.h"
#include "ui/UIStockDetail.h"

namespace rb {

namespace {

void PlayUI(const std::string& sound) {
    SoundComponentExt::PlayUI(GameEntry::Sound, sound);
}

void SetActive(engine::Component* component, bool value) {
    if (component != nullptr) {
        component->GetGameObject()->SetActive(value);
    }
}

void ShowOkBox(const std::string& content, std::function<bool()> ok, std::function<void()> close = nullptr) {
    MessageBox* boxes = MessageBox::Instance();
    if (boxes == nullptr) {
        engine::Log::Error("UIGame: no message box for \"" + engine::Log::Printable(content) + "\"");
        return;
    }
    boxes->ShowOkBox(content, std::move(ok), std::move(close));
}

float RandomCoinGap() {
    // Seeded once and kept between calls, so successive gaps continue one random series.
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<float>(0.05f, 0.2f)(generator);
}

} // namespace

// Copies the references to the form's parts and nothing of the running state. The event helper,
// the cooldown count and the debug flag are left out, so a copy makes its own helper in Awake and
// reads the flag in Start.
UIGame::UIGame(const UIGame& other)
    : Behaviour(other), cdComp(other.cdComp), defaultImage(other.defaultImage), diceAni(other.diceAni),
      diceNums(other.diceNums), rankBoard(other.rankBoard), stockDetail(other.stockDetail), moneyLab(other.moneyLab),
      casino(other.casino), moneyTemplate(other.moneyTemplate), MoneyIconPos(other.MoneyIconPos), UIRect(other.UIRect),
      diceBtn(other.diceBtn), addMoneyBtn(other.addMoneyBtn), rankBoardBtn(other.rankBoardBtn),
      gameCamera(other.gameCamera) {}

UIGame::UIGame() = default;
// Defined here, where EventHelper is a complete type, as destroying the owned helper requires.
UIGame::~UIGame() = default;

void UIGame::Awake() {
    instance = this;
    eventHelper = std::make_unique<EventHelper>();
    SubscribeRelays();
    SubscribeThrowFailures();
    BindClicks(this, {{diceBtn, &UIGame::OnClickThrowDice},
                      {addMoneyBtn, &UIGame::OnClickAddMoney},
                      {rankBoardBtn, &UIGame::OnClickRankBoard}});
}

void UIGame::SubscribeRelays() {
    eventHelper->On(ptm::Cmd_RankBoardResp, this, &UIGame::OnRankBoardResp);
    eventHelper->On(ptm::Cmd_MineRankResp, this, &UIGame::OnMineRankResp);
    eventHelper->On(ptm::Cmd_StockPriceResp, this, &UIGame::OnStockPriceResp);
    eventHelper->On(Constant::UIEventDef::ShowStockDetail, this, &UIGame::OnShowStockDetail);
    eventHelper->On(ptm::Cmd_StockHourHistroyResp, this, &UIGame::OnStockHourHistroyResp);
    eventHelper->On(ptm::Cmd_StockDayHistroyResp, this, &UIGame::OnStockDayHistroyResp);
    eventHelper->On(ptm::Cmd_BetResp, this, &UIGame::OnBetResp);
    eventHelper->On(Constant::EventDef::DealStockResp, this, &UIGame::OnDealStockResp);
    eventHelper->On(ptm::Cmd_SearchResp, this, &UIGame::OnSearchResp);
}

void UIGame::OnRankBoardResp(const ptm::RankBoardResp& resp) {
    if (UIRankBoard* board = RankBoard()) {
        board->RefreshItems(resp);
    }
}

void UIGame::OnMineRankResp(const ptm::MineRankResp& resp) {
    if (UIRankBoard* board = RankBoard()) {
        board->RefreshMineRank(resp.data());
    }
}

// The price answer serves whichever of the two is open, both when both are.
void UIGame::OnStockPriceResp(const ptm::StockPriceResp& resp) {
    UIRankBoard* board = RankBoard();
    if (board != nullptr && board->GetGameObject()->ActiveSelf()) {
        board->UpdatePrices(resp);
    }
    UIStockDetail* detail = StockDetail();
    if (detail != nullptr && detail->GetGameObject()->ActiveSelf()) {
        detail->UpdatePrices(resp);
    }
}

void UIGame::OnShowStockDetail(const UIStockDetail::ShowParam& param) {
    if (UIRankBoard* board = RankBoard()) {
        board->Hide();
    }
    if (UIStockDetail* detail = StockDetail()) {
        detail->Show(param);
    }
}

void UIGame::OnStockHourHistroyResp(const ptm::StockHourHistroyResp& resp) {
    if (UIStockDetail* detail = StockDetail()) {
        detail->RefreshHourHistroy(resp);
    }
}

void UIGame::OnStockDayHistroyResp(const ptm::StockDayHistroyResp& resp) {
    if (UIStockDetail* detail = StockDetail()) {
        detail->RefreshDayHistroy(resp);
    }
}

void UIGame::OnBetResp(const ptm::BetResp& resp) {
    if (casino != nullptr) {
        casino->OnBetResp(resp);
    } else {
        engine::Log::Error("UIGame: no casino panel below " + Name());
    }
}

void UIGame::OnDealStockResp(const ptm::DealStockResp& resp) {
    if (UIStockDetail* detail = StockDetail()) {
        detail->OnDealStock(resp);
    }
}

void UIGame::OnSearchResp(const ptm::SearchResp& resp) {
    if (UIRankBoard* board = RankBoard()) {
        board->RefreshItems(resp);
    }
}

void UIGame::SubscribeThrowFailures() {
    // The connection-lost box tells the player; the die must not go on rolling under it.
    eventHelper->Subscribe(Constant::EventDef::ConnectionLost,
                           [this](const void*, const framework::GameEventArgs&) { StopDice(); });
    // Answers are matched by id alone: a server error while the throw is out is its answer.
    eventHelper->On(ptm::Cmd_ServerError, this, &UIGame::OnServerError);
}

void UIGame::OnServerError(const ptm::ServerError& error) {
    if (!m_bThrowSent) {
        return;
    }
    StopDice();
    const std::string name = ptm::ESrvErrCode_Name(error.errcode());
    ShowOkBox(ThrowRefusedText + (name.empty() ? std::to_string(error.errcode()) : name), [] { return true; });
}

void UIGame::StopDice() {
    m_bThrowSent = false;
    CancelInvoke(ThrowTimer);
    if (diceAni != nullptr) {
        diceAni->SetEnabled(false);
    }
    // The face of the last throw comes back; the die can be pressed again.
    if (defaultImage != nullptr) {
        SetActive(defaultImage, defaultImage->GetSprite() != nullptr);
    }
}

// Finds the panel on first use and remembers it. The search includes inactive objects, as Start
// hides the panel. A failed search isn't remembered: the next call searches and logs again.
UIRankBoard* UIGame::RankBoard() {
    if (rankBoard == nullptr) {
        rankBoard = GetComponentInChildren<UIRankBoard>(true);
        if (rankBoard == nullptr) {
            engine::Log::Error("UIGame: no rank board panel below " + Name());
        }
    }
    return rankBoard;
}

UIStockDetail* UIGame::StockDetail() {
    if (stockDetail == nullptr) {
        stockDetail = GetComponentInChildren<UIStockDetail>(true);
        if (stockDetail == nullptr) {
            engine::Log::Error("UIGame: no stock detail panel below " + Name());
        }
    }
    return stockDetail;
}

void UIGame::Start() {
    if (diceAni != nullptr) {
        diceAni->SetEnabled(false);
    }
    SetActive(cdComp, false);
    if (defaultImage != nullptr) {
        // Sprites count from 0, so the resting die shows a six until the first result.
        defaultImage->SetSprite(GetNumSprite(5));
        SetActive(defaultImage, true);
    }
    if (moneyTemplate != nullptr) {
        moneyTemplate->SetActive(false);
    }
    if (UIRankBoard* board = RankBoard()) {
        board->Hide();
    }
    if (UIStockDetail* detail = StockDetail()) {
        detail->Hide();
    }
    // The first count-up starts from whatever number the label already holds in the form.
    UpdateMoney();
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("GameCamera")) {
        gameCamera = camera->GetComponent<engine::Camera>();
    }
    // Read once, so a later change of the setting has no effect on a HUD that has started.
    m_bDebugKeys = DeploymentSettings::IsOn(DebugKeysSetting);
}

void UIGame::Update() {
    if (m_bDebugKeys) {
        CheckDebugKeys();
    }
}

void UIGame::OnDestroy() {
    eventHelper.reset();
    // If another HUD has taken over the instance in its Awake, the destruction of this one must
    // not clear it.
    if (instance == this) {
        instance = nullptr;
    }
}

// Takes one of three ways: with enough money the die rolls; without it, a player past the daily ad
// count is offered bankruptcy, and others are offered an ad. The cost isn't deducted here.
void UIGame::OnClickThrowDice() {
    PlayerData* data = PlayerData::Instance();
    if (data == nullptr) {
        engine::Log::Error("UIGame: no player data");
        return;
    }
    if (data->Propertys.Money >= ThrowCost) {
        // Only the rolling die, the walk and the movement lock hold the die; its cooldown ring does not.
        const PlayerEntity* pawn = data->Entity;
        // The animator stays enabled from the click until OnDiceDataResp, so a second click in
        // that time can't send a second request. A missing pawn doesn't block the throw, but a
        // missing animator does.
        if (diceAni == nullptr || diceAni->Enabled() || (pawn != nullptr && (pawn->IsMoving || !pawn->CanMove()))) {
            return;
        }
        PlayUI(Constant::AudioClip::Dice);
        if (UIFloatButton* button = UIFloatButton::Instance()) {
            button->Hide();
        }
        SetActive(defaultImage, false);
        diceAni->SetEnabled(true);
        // The request leaves only after the delay, which lets the die roll visibly before an
        // answer can stop it.
        Invoke(ThrowTimer, ThrowDelay, [this] { DelayRequest(); });
    } else if (data->Propertys.AdRewardTimes > DailyAdRewards) {
        ShowOkBox("资金不足,今日已无法获得广告,\n是否申请破产？", [] {
            ClientAPI::Instance().RequestBroken();
            return true;
        });
    } else {
        // OK starts the ad; closing the box instead sends the same bankruptcy request as the other
        // box does on OK.
        ShowOkBox(
            "资金不足,是否通过查看广告获得？",
            [this] {
                ShowAd();
                return true;
            },
            [] { ClientAPI::Instance().RequestBroken(); });
    }
}

void UIGame::DelayRequest() {
    m_bThrowSent = true;
    ClientAPI::Instance().RequestThrowDice();
}

void UIGame::OnClickAddMoney() {
    ShowAd();
    PlayUI(Constant::AudioClip::Click);
}

void UIGame::OnClickRankBoard() {
    if (UIRankBoard* board = RankBoard()) {
        board->Show();
    }
    PlayUI(Constant::AudioClip::Click);
}

void UIGame::HideStockDetail() {
    if (UIRankBoard* board = RankBoard()) {
        board->Show();
    }
    if (UIStockDetail* detail = StockDetail()) {
        detail->Hide();
    }
}

void UIGame::OnDiceDataResp(const ptm::ThrowDiceResp& data) {
    m_bThrowSent = false;
    if (defaultImage != nullptr) {
        std::shared_ptr<const engine::Sprite> face = GetNumSprite(data.steps() - 1);
        defaultImage->SetSprite(face);
        SetActive(defaultImage, face != nullptr);
    }
    if (diceAni != nullptr) {
        diceAni->SetEnabled(false);
    }
    if (cdComp == nullptr) {
        return;
    }
    cdComp->SetFillAmount(1.0f);
    SetActive(cdComp, true);
    m_CoolDownLeft = CoolDownTicks;
    // A result during the ring starts it over instead of ticking twice as fast.
    CancelInvoke(CoolDownTimer);
    InvokeRepeating(CoolDownTimer, 0.0f, CoolDownTick, [this] { CoolDown(); });
}

void UIGame::CoolDown() {
    // Counted in whole ticks so the ring reaches exactly 0 on the tenth.
    m_CoolDownLeft = std::max(0, m_CoolDownLeft - 1);
    // The cast keeps the division in floating point; between whole numbers, 9 / 10 would be 0.
    cdComp->SetFillAmount(static_cast<float>(m_CoolDownLeft) / CoolDownTicks);
    if (m_CoolDownLeft == 0) {
        SetActive(cdComp, false);
        CancelInvoke(CoolDownTimer);
    }
}

void UIGame::ShowAd() {
    MonetizatioUtility* ads = MonetizatioUtility::Instance();
    if (ads != nullptr) {
        // Set before the video is shown, so the reward request is in place whenever the ad reports
        // back.
        ads->SetRewardVideoCallback([] { ClientAPI::Instance().RequestAdReward(); });
    }
    if (ads == nullptr || !ads->ShowRewardedVideo()) {
        // The box waits a frame: asked from a box's OK, it would be shown into that box and closed with it.
        RunNextFrame([] { ShowOkBox("广告初始化失败,请稍后重试", [] { return true; }); });
    }
}

std::optional<double> UIGame::ReadLabelNumber(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c != ',' && c != ' ') {
            digits.push_back(c);
        }
    }
    return engine::ReadDecimal(digits);
}

// Counts the label from the number it shows to the player's balance: "12,000" with a balance of
// 9000 counts down from 12000 to 9000. An unreadable label is logged and counts from 0.
void UIGame::UpdateMoney() {
    const PlayerData* data = PlayerData::Instance();
    if (moneyLab == nullptr || data == nullptr) {
        return;
    }
    const std::optional<double> shown = ReadLabelNumber(moneyLab->GetText());
    if (!shown.has_value()) {
        engine::Log::Warning("UIGame: the money label shows no number: " + moneyLab->GetText());
    }
    const float money = data->Propertys.Money;
    const long long from = TextFormat::TruncateToInt(shown.value_or(0.0));
    const long long to = TextFormat::TruncateToInt(money);
    // A change while counting counts on from what the label shows now.
    engine::Tweens::Kill(moneyLab);
    engine::Text* label = moneyLab;
    // The closure holds the label and this call's balance by value, so the final text is the
    // amount known when the count began, even if the balance has changed since without another
    // call.
    engine::Tweens::Counter(label, from, to, MoneyCountSeconds).OnComplete([label, money] {
        label->SetText(TextFormat::Fixed(money, 0));
    });
}

void UIGame::ClearMoney() {
    if (moneyLab != nullptr) {
        // A count still running would write over the 0 on its next step.
        engine::Tweens::Kill(moneyLab);
        moneyLab->SetText("0");
    }
}

// Sends a row of coins from the money icon to a point on the board. The target is turned into
// screen coordinates once, so all coins of a burst head for the same spot even if the camera moves
// meanwhile.
void UIGame::ShowFlyMoney(const glm::vec3& worldPoint) {
    if (moneyTemplate == nullptr || MoneyIconPos == nullptr || gameCamera == nullptr) {
        engine::Log::Error("UIGame: no coin, money icon or game camera for the coins");
        return;
    }
    PlayUI(Constant::AudioClip::Cost);
    // The target lies 1.5 units above the given point in the world; the depth of the result is
    // then dropped, as the coins move in the HUD's plane.
    const glm::vec3 screen = gameCamera->WorldToScreenPoint(worldPoint + glm::vec3(0.0f, 1.5f, 0.0f));
    const glm::vec3 target(screen.x, screen.y, 0.0f);
    engine::Sequence& coins = engine::Tweens::NewSequence();
    // Closing the form stops the coins; a HUD that is gone spawns none.
    coins.SetTarget(GetGameObject());
    coins.LinkTo(LifeToken());
    for (int i = 0; i < FlyingCoins; ++i) {
        coins.AppendCallback([this, target] {
            // The template is active just while it is copied, so the copy starts out visible and
            // the template itself stays hidden between coins.
            moneyTemplate->SetActive(true);
            engine::GameObject* coin = engine::Object::Instantiate(moneyTemplate, GetTransform());
            coin->GetTransform()->SetPosition(MoneyIconPos->Position());
            // Each coin flies on its own tween and is destroyed on arrival. The sequence only
            // spaces the starts, so several coins can be in the air together.
            engine::Tweens::Move(coin->GetTransform(), target, CoinFlightSeconds).OnComplete([coin] {
                engine::Object::Destroy(coin);
            });
            moneyTemplate->SetActive(false);
        });
        coins.AppendInterval(RandomCoinGap());
    }
}

// Takes an index from 0, one less than the face on the die; the warning names the face. Callers
// must expect null and hide their picture.
std::shared_ptr<const engine::Sprite> UIGame::GetNumSprite(int num) const {
    // Faces come from the server, which may send one the die does not have.
    if (num < 0 || num >= 6 || num >= static_cast<int>(diceNums.size()) || diceNums[num] == nullptr) {
        engine::Log::Warning("UIGame: no die face " + std::to_string(num + 1));
        return nullptr;
    }
    return engine::Sprite::FromTexture(diceNums[num]);
}

// The keys form one chain, so a frame handles at most one, in the order M, P, G, A. G sends
// nothing to the server: it plays the coin flight towards a building, if the board has it.
void UIGame::CheckDebugKeys() {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::M)) {
        ClientAPI::Instance().RequestDebugCmd("Money");
    } else if (Input::GetKeyDown(KeyCode::P)) {
        ptm::DebugCmd cmd;
        cmd.set_cmd("SetPos");
        cmd.set_val(5);
        cmd.set_val1(0);
        ClientAPI::Instance().RequestDebugCmd(cmd);
    } else if (Input::GetKeyDown(KeyCode::G)) {
        const GridMap* board = GridMap::Instance();
        if (engine::GameObject* build = board != nullptr ? board->GetBuildObj(2) : nullptr) {
            ShowFlyMoney(build->GetTransform()->Position());
        }
    } else if (Input::GetKeyDown(KeyCode::A)) {
        ClientAPI::Instance().RequestDebugCmd("GetMoney");
    }
}

} // namespace rb
