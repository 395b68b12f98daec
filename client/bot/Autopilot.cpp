#include "bot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/anim/Animator.h"
#include "engine/input/Gui.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "framework/BaseComponent.h"
#include "login/PlayerData.h"
#include "login/UISetNamePanel.h"
#include "shell/GameEntry.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/UICasino.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "ui/UIPlayerStockItem.h"
#include "ui/UIPlayerStocks.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UIStockDetail.h"

namespace rb {

namespace {

// Words of the boxes' own texts that tell the offers apart: the purchase of a house, an advertisement for
// money, and bankruptcy (whose box also says no advertisement is left today, so it is asked first).
constexpr std::string_view HousePurchaseWord = "购买房产";
constexpr std::string_view BankruptcyWord = "破产";
constexpr std::string_view AdvertisementWord = "广告";
// The advertisement could not be shown ("广告初始化失败,请稍后重试").
constexpr std::string_view FailureWord = "失败";

bool Contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

// Null counts as not shown, so a control the scene may lack can be passed without a test. An
// active object under an inactive parent is not shown either.
bool Shown(const engine::Component* component) {
    return component != nullptr && component->GetGameObject()->ActiveInHierarchy();
}

// A box's text on one line of the play log.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The box on screen: the start-up scene's (the connection lost, the login failed) or the game scene's.
const UIMsgBox* ShownBox() {
    // The start-up scene's box is asked first and wins if both are up; the game scene's box is
    // asked only while its service exists.
    const MessageBox* service = MessageBox::Instance();
    for (const UIMsgBox* box : {GameEntry::MsgBox, service != nullptr ? service->msgBox : nullptr}) {
        if (box != nullptr && box->IsShow()) {
            return box;
        }
    }
    return nullptr;
}

bool BoxShown() {
    return ShownBox() != nullptr;
}

float Money() {
    const PlayerData* data = PlayerData::Instance();
    return data != nullptr ? data->Propertys.Money : 0.0f;
}

std::string Figure(double value) {
    return TextFormat::Fixed(value, 0);
}

// A missing label or a text that is not a number counts as no stake; a fraction is cut off.
int Stake(const engine::Text* label) {
    const std::optional<double> value = label != nullptr ? UIGame::ReadLabelNumber(label->GetText()) : std::nullopt;
    return value.has_value() ? static_cast<int>(*value) : 0;
}

int SharesHeld(std::uint64_t stock) {
    const PlayerData* data = PlayerData::Instance();
    if (data == nullptr || !data->Stocks) {
        return 0;
    }
    const auto held = data->Stocks->find(stock);
    return held != data->Stocks->end() ? held->second.count() : 0;
}

// What the pointer would hit instead, as a path from its root ("UIGame/UIStockDetail/Root").
std::string CoveredBy(const engine::GameObject& object) {
    glm::vec2 point;
    const engine::GameObject* hit =
        engine::PointerDriver::ScreenPoint(object, point) ? engine::UISystem::Raycast(point) : nullptr;
    if (hit == nullptr) {
        return engine::Gui::Covers(point) ? "the screen drawn over the forms" : "nothing hittable";
    }
    std::string path = hit->Name();
    for (const engine::Transform* up = hit->GetTransform()->Parent(); up != nullptr; up = up->Parent()) {
        path = up->GetGameObject()->Name() + "/" + path;
    }
    return path;
}

} // namespace

Autopilot::Autopilot(Options options, Writer writer)
    : m_Options(options), m_Writer(std::move(writer)), m_Random(options.Seed) {}

Autopilot::~Autopilot() {
    // The hook's callback holds this object's address, so it has to be removed before the object
    // goes away.
    Stop();
}

void Autopilot::Start() {
    // Removes an earlier hook first; a second Start would otherwise leave two hooks running and
    // lose the id of the first.
    Stop();
    // The input phase is where the front-end presses too: after it, the frame's updates see the press.
    m_Hook = engine::Engine::AddHook(engine::FramePhase::Input, [this] { Step(); });
}

void Autopilot::Stop() {
    if (m_Hook != 0) {
        engine::Engine::RemoveHook(m_Hook);
        m_Hook = 0;
    }
}

float Autopilot::Now() const {
    return engine::Time::SinceStart();
}

// Deadlines for the server's answers and for trades are measured on this clock, while the pause
// between looks uses Now(). A time taken from one must not be compared with the other.
float Autopilot::RealNow() {
    return engine::Time::RealtimeSinceStartup();
}

// Both ends are included, and low must not exceed high. Callers that pick from a list pass size -
// 1 as the upper end, so they have to rule out an empty list first.
int Autopilot::Roll(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(m_Random);
}

void Autopilot::Say(const std::string& line) const {
    if (m_Writer) {
        m_Writer(line);
    }
}

void Autopilot::KeepSpeed() const {
    // A scene change puts the game back to its own pace.
    framework::BaseComponent* base = GameEntry::Base;
    // A speed option of 1 means the game's own pace is left alone, whatever it currently is.
    if (m_Options.GameSpeed != 1.0f && base != nullptr && base->GameSpeed() != m_Options.GameSpeed) {
        base->SetGameSpeed(m_Options.GameSpeed);
    }
}

// The speed and the turn count are handled in every frame, before the pause is tested: a walk that
// starts and ends between two looks would otherwise go uncounted.
void Autopilot::Step() {
    if (m_bDone) {
        return;
    }
    KeepSpeed();
    CountTurns();
    // A negative turn limit plays on without end, and 0 quits at the first step. m_bDone keeps the
    // message and the quit from being repeated in the frames that may still follow.
    if (m_Options.Turns >= 0 && m_Turns >= m_Options.Turns) {
        Say("bot: " + std::to_string(m_Turns) + " turns played");
        m_bDone = true;
        engine::Application::Quit();
        return;
    }
    if (Now() < m_NextLook) {
        return;
    }
    // A move without a target is a wait, and its line, if it has one, is the reason.
    Move move = Decide();
    if (move.Target == nullptr) {
        // A wait is told once, not at every look.
        if (!move.Line.empty() && move.Line != m_LastWait) {
            Say(move.Line);
        }
        // An empty reason is stored too, so a silent wait in between makes the same reason worth
        // telling again.
        m_LastWait = move.Line;
        m_NextLook = Now() + WaitSeconds;
        return;
    }
    Say(move.Line);
    const bool bPressed = move.Typed ? engine::PointerDriver::Retype(*move.Target, *move.Typed)
                                     : engine::PointerDriver::Click(*move.Target);
    // The follow-up depends on the press having landed. If it ran after a miss, the bot would
    // remember a step that the game never saw, such as a name sent or a trade opened.
    if (bPressed && move.Then) {
        move.Then();
    }
    m_LastWait.clear();
    m_NextLook = Now() + m_Options.PressInterval;
}

// Follows the pawn through two states. Movement sets m_bWalking; the first frame in which the pawn
// stands and no node answer is awaited clears it and counts one turn. Standing still afterwards
// counts nothing more.
void Autopilot::CountTurns() {
    const PlayerData* data = PlayerData::Instance();
    const PlayerEntity* pawn = data != nullptr ? data->Entity : nullptr;
    if (pawn == nullptr) {
        // Without a pawn, a walk in progress is forgotten and does not count as a turn.
        m_bWalking = false;
        return;
    }
    if (pawn->IsMoving) {
        m_bWalking = true;
        // The pawn is leaving its node, so the button of the next stop has to be considered anew.
        m_bNodeButtonSeen = false;
        return;
    }
    // A turn ends where the server has said what the node does.
    if (!m_bWalking || pawn->waitNodeInfo != 0) {
        return;
    }
    m_bWalking = false;
    ++m_Turns;
    Say("bot: turn " + std::to_string(m_Turns) + " ends on node " + std::to_string(data->Propertys.GridNode) +
        " with " + Figure(data->Propertys.Money));
    if (m_Options.Persona == EBotPersona::Trader) {
        // Drawn once per finished turn. The new result replaces a visit that is still due, so
        // visits do not pile up.
        m_bTradeDue = std::bernoulli_distribution(TradeChance)(m_Random);
    }
}

Autopilot::Move Autopilot::Wait(std::string reason) {
    Move move;
    move.Line = std::move(reason);
    return move;
}

// Builds a press but does not perform it; Step does that. The checks run from visible to
// interactable to hittable, and the first that fails becomes the reason in a blocked wait, which
// lets Decide try something else. A control that is not a Selectable skips the interactable test.
Autopilot::Move Autopilot::Press(const engine::Component* control, std::string line, std::function<void()> then) {
    const auto* selectable = dynamic_cast<const engine::Selectable*>(control);
    std::string reason;
    if (control == nullptr || !Shown(control)) {
        reason = "it is not on screen";
    } else if (selectable != nullptr && !selectable->IsInteractable()) {
        reason = "it does not take presses now";
    } else if (!engine::PointerDriver::IsHittable(*control->GetGameObject())) {
        reason = CoveredBy(*control->GetGameObject()) + " covers it";
    }
    if (!reason.empty()) {
        // "bot: press dice" becomes "bot: cannot press dice: ...".
        Move blocked = Wait("bot: cannot " + line.substr(line.find(' ') + 1) + ": " + reason + "; waiting");
        blocked.bBlocked = true;
        return blocked;
    }
    Move move;
    move.Line = std::move(line);
    move.Target = control->GetGameObject();
    move.Then = std::move(then);
    return move;
}

Autopilot::Move Autopilot::Type(const engine::Component* field, const std::string& text, std::string line,
                                std::function<void()> then) {
    Move move = Press(field, std::move(line), std::move(then));
    // A blocked press has no target and stays a plain wait, without text to type.
    if (move.Target != nullptr) {
        move.Typed = text;
    }
    return move;
}

Autopilot::Move Autopilot::Decide() {
    UIGame* hud = UIGame::Instance();
    const bool bInGame = hud != nullptr && Shown(hud);
    // In the order a player attends to them. A press something covers gives way to the next one, as a player
    // would close the panel over a box before answering it.
    const std::function<std::optional<Move>()> looks[] = {
        [this] { return NamePanel(); },
        [this] { return OpenBox(); },
        [&] { return bInGame && hud->casino != nullptr ? Casino(*hud->casino) : std::nullopt; },
        [&] { return bInGame ? Market(*hud) : std::nullopt; },
        [&] { return bInGame ? NodeButton() : std::nullopt; },
        [&] { return bInGame ? VisitMarket(*hud) : std::nullopt; },
        [&] { return bInGame ? std::optional<Move>(Dice(*hud)) : std::nullopt; },
    };
    // The looks run one at a time, and the first unblocked move ends the search. That includes an
    // unblocked wait: while the market waits for a price, the dice look is not even asked. Blocked
    // moves let the search go on, and the first of them is returned if nothing else can be done,
    // so the log names the most urgent obstacle.
    std::optional<Move> blocked;
    for (const auto& look : looks) {
        std::optional<Move> move = look();
        if (move && move->bBlocked) {
            blocked = blocked ? blocked : move;
        } else if (move) {
            return *move;
        }
    }
    // Start-up, the login and the scene load need no press.
    return blocked ? *blocked : Wait();
}

std::string Autopilot::NewName() {
    // Autopilots of one seed are different players: drawn from the seed alone, they would all try the same names
    // in the same order, each waiting out the refusals of the names the others took. The account number the
    // login answered (kept by a recording) tells them apart, and a replay draws the same.
    if (!m_NameRandom) {
        const PlayerData* data = PlayerData::Instance();
        const std::uint64_t account = data != nullptr ? data->Login.UID : 0;
        m_NameRandom.emplace(m_Options.Seed ^ (account * 0x9E3779B97F4A7C15ULL));
    }
    // Three letters of the persona and three digits: within the server's six characters, and a name taken
    // is followed by another.
    const int digits = std::uniform_int_distribution<int>(0, 999)(*m_NameRandom);
    return std::string(BotPersonaName(m_Options.Persona).substr(0, 3)) + TextFormat::ZeroPadded(digits, 3);
}

// Takes two looks per attempt: one types the name, and the next finds it in the field and presses
// confirm. After that it waits for the panel to close, for the error text to change, or for the
// deadline to pass; the latter two drop the name and start again with a new one in the same look.
std::optional<Autopilot::Move> Autopilot::NamePanel() {
    const UISetNamePanel* panel = UISetNamePanel::Instance();
    if (panel == nullptr || !Shown(panel) || panel->rootPanel == nullptr || !panel->rootPanel->ActiveInHierarchy()) {
        return std::nullopt;
    }
    const std::string error = panel->errorLab != nullptr ? panel->errorLab->GetText() : std::string();
    if (m_bNameSent) {
        // A refusal shows a new text; the same refusal twice is told by the panel staying up.
        const bool bRefused = error != m_NameError;
        if (!bRefused && RealNow() < m_NameSentAt + AnswerSeconds) {
            return Wait();
        }
        m_bNameSent = false;
        m_Name.clear();
    }
    // Comparing the field with the remembered name also catches a field that was cleared or
    // altered: the same name is typed again rather than a wrong one confirmed.
    if (m_Name.empty() || panel->nameField == nullptr || panel->nameField->GetText() != m_Name) {
        const std::string name = m_Name.empty() ? NewName() : m_Name;
        return Type(panel->nameField, name, "bot: type the name " + name, [this, name] { m_Name = name; });
    }
    return Press(panel->confirmBtn, "bot: press confirm", [this, error] {
        m_bNameSent = true;
        m_NameSentAt = RealNow();
        // Keeps the error text as it was before the press, so a message left from an earlier
        // refusal is not taken for the answer to this name.
        m_NameError = error;
    });
}

std::optional<Autopilot::Move> Autopilot::OpenBox() {
    const UIMsgBox* box = ShownBox();
    if (box == nullptr) {
        return std::nullopt;
    }
    // The text on screen decides; the box's parameter stands in only when there is no content
    // label.
    const std::string text = box->content != nullptr ? box->content->GetText() : box->param.Content;
    const engine::Component* close = box->closeButton;
    const bool bCanClose = box->IsCloseBtnShown() && close != nullptr;
    if (Contains(text, HousePurchaseWord)) {
        const UIFloatButton* button = UIFloatButton::Instance();
        if (m_Options.Persona == EBotPersona::Buyer && button != nullptr && button->nodeInfo) {
            return Press(box->okBtn, "bot: buy house " + std::to_string(button->nodeInfo->nodeid()) + " for " +
                                         Figure(button->nodeInfo->buyprice()));
        }
        if (bCanClose) {
            return Press(close, "bot: decline the house");
        }
    }
    // What answers the offers brings money (or a fresh start) a moment later; the die waits for it.
    auto awaitMoney = [this] { m_MoneyUntil = RealNow() + AnswerSeconds; };
    // The question has a close button; the notice that follows a bankruptcy does not.
    if (Contains(text, BankruptcyWord) && bCanClose) {
        return Press(box->okBtn, "bot: declare bankruptcy", awaitMoney);
    }
    if (Contains(text, AdvertisementWord) && Contains(text, FailureWord)) {
        // The failure is remembered for the next offer, which is then declined. Declining clears
        // the flag, so the offer after that may be accepted again.
        return Press(box->okBtn, "bot: press ok on \"" + OneLine(text) + "\"", [this] { m_bAdFailed = true; });
    }
    if (Contains(text, AdvertisementWord)) {
        // After an advertisement that failed, the next offer is declined, or the bot would ask forever.
        if (m_Options.Persona == EBotPersona::Adwatcher && !m_bAdFailed) {
            return Press(box->okBtn, "bot: watch an ad with " + Figure(Money()), awaitMoney);
        }
        // Declining the die's offer is the bankruptcy the box offers beside it.
        if (bCanClose) {
            const std::string why = m_bAdFailed ? ": the last one failed" : "";
            return Press(close, "bot: decline the ad with " + Figure(Money()) + why, [this, awaitMoney] {
                m_bAdFailed = false;
                awaitMoney();
            });
        }
    }
    return Press(box->okBtn, "bot: press ok on \"" + OneLine(text) + "\"");
}

std::optional<Autopilot::Move> Autopilot::Casino(const UICasino& casino) {
    if (casino.root == nullptr || !casino.root->ActiveInHierarchy()) {
        return std::nullopt;
    }
    // Personas other than the gambler just close a casino they find open.
    if (m_Options.Persona != EBotPersona::Gambler) {
        return Press(casino.closeBtn, "bot: leave the casino");
    }
    if (casino.canStart) {
        // The bot stakes on one side only, so the larger of the two labels is its stake. The first
        // look finds 0 and puts down one step; the next reads that step and presses start.
        const int stake = std::max(Stake(casino.count1), Stake(casino.count2));
        if (stake > 0) {
            return Press(casino.startBtn,
                         "bot: bet " + std::to_string(stake) + " on " + (m_bBetOnBig ? "big" : "small"));
        }
        if (Money() < static_cast<float>(UICasino::StakeStep)) {
            return Press(casino.closeBtn, "bot: leave the casino: " + Figure(Money()) + " is short of a stake");
        }
        // The side is kept in a member because the bet is placed in a later look, whose log line
        // names it again.
        m_bBetOnBig = Roll(0, 1) == 0;
        return Press(m_bBetOnBig ? casino.btn1 : casino.btn2,
                     "bot: stake " + std::to_string(UICasino::StakeStep) + " on " + (m_bBetOnBig ? "big" : "small"));
    }
    // Started: the die rolls until the server's face is shown.
    if (casino.diceImg == nullptr || !casino.diceImg->GetGameObject()->ActiveSelf()) {
        return Wait();
    }
    // The face is shown and canStart is off, so the bot leaves after a single bet.
    return Press(casino.closeBtn, "bot: leave the casino with " + Figure(Money()));
}

// Carries one trade through up to three panels. m_Trade says what is wanted, and m_bTradeDone
// turns each panel's next press into a close, whether the trade was made, proved impossible or ran
// out of time.
std::optional<Autopilot::Move> Autopilot::Market(UIGame& hud) {
    auto* board = hud.GetComponentInChildren<UIRankBoard>(true);
    auto* detail = hud.GetComponentInChildren<UIStockDetail>(true);
    const UIPlayerStocks* portfolio = board != nullptr ? board->playerStockPanel : nullptr;
    if (!Shown(board) && !Shown(detail) && !Shown(portfolio)) {
        m_Trade = ETrade::None;
        return std::nullopt;
    }
    if (m_Trade == ETrade::None) {
        // A panel is open although no trade was planned, so there is nothing to do but close it.
        m_bTradeDone = true;
    } else if (!m_bTradeDone && RealNow() > m_TradeUntil) {
        m_bTradeDone = true;
        Say("bot: the market did not answer in time; leaving it");
    }
    // The stock panel is asked first, then the portfolio, then the board, so panels that are open
    // together are closed in the reverse of the order they were opened. Dereferencing the board
    // below is valid because the first test left it as the only one that can be shown.
    if (Shown(detail)) {
        return InStockDetail(*detail);
    }
    if (Shown(portfolio)) {
        return InPortfolio(*portfolio);
    }
    return InRankBoard(*board);
}

Autopilot::Move Autopilot::InStockDetail(const UIStockDetail& detail) {
    // The deal's answer is a box; until it comes the panel stays as it is.
    if (RealNow() < m_DealUntil && !BoxShown()) {
        return Wait();
    }
    // The deal press sets this flag too. If its answer box comes up under this panel, answering it
    // is blocked, Decide moves on to here, and closing the panel uncovers the box.
    if (m_bTradeDone) {
        return Press(detail.closeBtn, "bot: close the stock panel");
    }
    // The chart is titled once the history arrives; the row pressed named the stock already.
    const std::string stock = !m_TradeStock.empty() ? m_TradeStock
                              : detail.chart != nullptr && !detail.chart->Title().empty()
                                  ? detail.chart->Title()
                                  : std::to_string(detail.stockID);
    const bool bBuy = m_Trade == ETrade::Buy;
    if (bBuy != (detail.dealStatus == UIStockDetail::EDeal::Buy)) {
        return bBuy ? Press(detail.buyTab, "bot: switch to buying") : Press(detail.sellTab, "bot: switch to selling");
    }
    // Also keeps the division below from a zero price.
    if (detail.price <= 0.0f) {
        // The price is on its way.
        return Wait();
    }
    int limit = detail.maxCount;
    if (bBuy) {
        // Whole shares that leave the reserve untouched: with 130 above the reserve and a price of
        // 40, 130 / 40 = 3.25 gives 3. Money below the reserve gives a negative limit, which the
        // test for less than one share catches.
        limit = std::min(limit, static_cast<int>(std::floor((Money() - Reserve) / detail.price)));
    }
    const int count = std::min(m_TradeCount, limit);
    if (count < 1) {
        m_bTradeDone = true;
        return Wait(bBuy ? "bot: no share of " + stock + " is affordable above the reserve with " + Figure(Money())
                         : "bot: no share of " + stock + " to sell");
    }
    const std::string shares = std::to_string(count);
    const std::string noun = count == 1 ? " share" : " shares";
    // The deal button is pressed only once the field reads the wanted count, so the entry and the
    // deal fall in separate looks.
    if (detail.countInput == nullptr || detail.countInput->GetText() != shares) {
        return Type(detail.countInput, shares, "bot: enter " + shares + noun);
    }
    const std::string line = std::string(bBuy ? "bot: buy " : "bot: sell ") + shares + noun + " of " + stock + " at " +
                             TextFormat::Fixed(detail.price, 2);
    return Press(bBuy ? detail.buyBtn : detail.sellBtn, line, [this] {
        // The trade is over for the bot as soon as the deal is pressed; m_DealUntil holds the
        // panel open for the answer before it is closed.
        m_bTradeDone = true;
        m_DealUntil = RealNow() + AnswerSeconds;
    });
}

Autopilot::Move Autopilot::InPortfolio(const UIPlayerStocks& portfolio) {
    // The portfolio is only a way to sell. When buying, or after the deal, it is closed.
    if (m_bTradeDone || m_Trade != ETrade::Sell) {
        return Press(portfolio.closeBtn, "bot: close my stocks");
    }
    if (!portfolio.stockItems) {
        // The holdings are on their way.
        return Wait();
    }
    std::vector<const UIPlayerStockItem*> held;
    for (const auto& [stock, item] : *portfolio.stockItems) {
        // A bankrupt player's stock shows no deal button: it cannot be sold.
        if (item != nullptr && SharesHeld(stock) > 0 && Shown(item) && Shown(item->dealBtn)) {
            held.push_back(item);
        }
    }
    if (held.empty()) {
        m_bTradeDone = true;
        return Wait("bot: no shares held that can be sold");
    }
    const UIPlayerStockItem* item = held[static_cast<std::size_t>(Roll(0, static_cast<int>(held.size()) - 1))];
    const std::string stock = item->stockName->GetText();
    // The name is remembered for the stock panel's log lines, because its chart may not have a
    // title yet when it opens.
    return Press(item->dealBtn, "bot: open my shares of " + stock, [this, stock] { m_TradeStock = stock; });
}

Autopilot::Move Autopilot::InRankBoard(const UIRankBoard& board) {
    if (m_bTradeDone) {
        return Press(board.closeBtn, "bot: close the rank board", [this] { m_Trade = ETrade::None; });
    }
    if (m_Trade == ETrade::Sell) {
        return Press(board.mineStockBtn, "bot: open my stocks");
    }
    const PlayerData* data = PlayerData::Instance();
    const std::uint64_t own = data != nullptr ? data->Propertys.StockID : 0;
    std::vector<const UIRankBoardItem*> rows;
    for (const UIRankBoardItem* row : board.rankItems) {
        if (row != nullptr && Shown(row) && row->StockID != 0 && row->StockID != own) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        // A board that shows the player's own stock alone has answered: there is nothing to buy. Rows left from
        // the last visit are given the time of an answer to be replaced.
        bool bAnswered = Shown(board.mineItem);
        for (const UIRankBoardItem* row : board.rankItems) {
            bAnswered = bAnswered || (row != nullptr && Shown(row));
        }
        if (bAnswered && RealNow() > m_TradeUntil - TradeSeconds + AnswerSeconds) {
            m_bTradeDone = true;
            return Wait("bot: no other stock on the market; leaving it");
        }
        return Wait();
    }
    const UIRankBoardItem* row = rows[static_cast<std::size_t>(Roll(0, static_cast<int>(rows.size()) - 1))];
    const std::string stock = row->playerName->GetText();
    return Press(row->dealBtn, "bot: open the stock of " + stock, [this, stock] { m_TradeStock = stock; });
}

std::optional<Autopilot::Move> Autopilot::VisitMarket(const UIGame& hud) {
    if (!m_bTradeDue) {
        return std::nullopt;
    }
    bool bHolds = false;
    if (const PlayerData* data = PlayerData::Instance(); data != nullptr && data->Stocks) {
        for (const auto& [stock, item] : *data->Stocks) {
            bHolds = bHolds || item.count() > 0;
        }
    }
    // Without holdings the plan is to buy; with holdings, selling and buying are equally likely.
    // The second roll is skipped when nothing is held, which shifts the later results of the same
    // seed.
    const ETrade plan = bHolds && Roll(0, 1) == 0 ? ETrade::Sell : ETrade::Buy;
    const int count = Roll(1, MaxShares);
    return Press(hud.rankBoardBtn,
                 plan == ETrade::Sell ? "bot: open the rank board to sell" : "bot: open the rank board to buy",
                 [this, plan, count] {
                     // The plan takes effect only with the press. While the button is blocked the
                     // visit stays due, and the next look rolls a new plan and count.
                     m_bTradeDue = false;
                     m_Trade = plan;
                     m_TradeCount = count;
                     m_TradeStock.clear();
                     m_bTradeDone = false;
                     m_TradeUntil = RealNow() + TradeSeconds;
                     // A deadline left from the previous deal would make the stock panel wait for
                     // an answer to a deal not yet made.
                     m_DealUntil = 0.0f;
                 });
}

// Considers the node's button once per stop: a press or a decision to pass sets m_bNodeButtonSeen,
// and the next walk clears it. Without that the bot would press the same button again and never
// reach the dice.
std::optional<Autopilot::Move> Autopilot::NodeButton() {
    const UIFloatButton* button = UIFloatButton::Instance();
    if (m_bNodeButtonSeen || button == nullptr || !Shown(button->floatBtn) || !button->nodeInfo) {
        return std::nullopt;
    }
    const ptm::IntoNodeResp& node = *button->nodeInfo;
    const std::string where = std::to_string(node.nodeid());
    auto seen = [this] { m_bNodeButtonSeen = true; };
    if (m_Options.Persona == EBotPersona::Buyer && node.nodetype() == ptm::Build && node.event() == ptm::ForSaleBuild) {
        // A price that leaves exactly the reserve is still accepted.
        if (Money() - node.buyprice() >= Reserve) {
            return Press(button->floatBtn, "bot: press buy on house " + where, seen);
        }
        // Passing involves no press, so the flag is set at once and the look returns nothing,
        // leaving this same step free for the market or the dice.
        seen();
        Say("bot: pass on house " + where + " for " + Figure(node.buyprice()) + ": " + Figure(Money()) +
            " keeps no reserve");
    }
    if (m_Options.Persona == EBotPersona::Gambler && node.nodetype() == ptm::Casino) {
        if (Money() >= static_cast<float>(UICasino::StakeStep)) {
            return Press(button->floatBtn, "bot: enter the casino on node " + where, seen);
        }
        seen();
        Say("bot: pass on the casino: " + Figure(Money()) + " is short of a stake");
    }
    return std::nullopt;
}

Autopilot::Move Autopilot::Dice(const UIGame& hud) {
    const PlayerData* data = PlayerData::Instance();
    const PlayerEntity* pawn = data != nullptr ? data->Entity : nullptr;
    if (pawn == nullptr) {
        // The pawn is being shown.
        return Wait();
    }
    // The die rolls, the pawn walks or the node's answer is on its way: the turn is under way.
    if ((hud.diceAni != nullptr && hud.diceAni->Enabled()) || pawn->IsMoving || pawn->waitNodeInfo != 0) {
        return Wait();
    }
    if (!pawn->CanMove()) {
        return Wait("bot: waiting: the pawn is held on node " + std::to_string(data->Propertys.GridNode));
    }
    if (data->Propertys.Money < UIGame::ThrowCost) {
        // An advertisement or bankruptcy box was answered a moment ago; pressing now could raise
        // the offer again while the money is on its way. Once the deadline has passed, the die is
        // pressed even without the cost, and a box that opens is handled by OpenBox.
        if (RealNow() < m_MoneyUntil) {
            return Wait();
        }
        return Press(hud.diceBtn, "bot: press dice with " + Figure(data->Propertys.Money));
    }
    return Press(hud.diceBtn, "bot: press dice");
}

} // namespace rb
