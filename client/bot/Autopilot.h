#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "bot/BotPersona.h"

namespace rb::engine {
class Component;
class GameObject;
} // namespace rb::engine

namespace rb {

class UICasino;
class UIGame;
class UIPlayerStocks;
class UIRankBoard;
class UIStockDetail;

// A player at the controls of the running client: once a frame it looks at what is on screen (the naming
// panel, a message box, the casino, the market panels, the node button, the die), picks one control as its
// persona and its seeded die say, and presses it through the engine's pointer driver, so the hit test and
// the forms' own handlers decide what happens. It reads the forms to choose and never calls into them. Each
// press is one line for the play log ("bot: press dice"); so is each reason it finds nothing to press.
class Autopilot {
public:
    struct Options {
        EBotPersona Persona = EBotPersona::Roller;
        std::uint64_t Seed = 1;
        // Turns to play before the game is quit; negative: no bound.
        int Turns = -1;
        // Game seconds at least between two presses, so a person watching can follow them.
        float PressInterval = 0.0f;
        // Game time runs this many times as fast while the bot plays; 1 is the game's own pace.
        float GameSpeed = 1.0f;
    };
    using Writer = std::function<void(const std::string& line)>;

    // What a window's autopilot waits between presses.
    static constexpr float WindowPressInterval = 0.4f;
    // Game seconds between two looks while nothing can be pressed.
    static constexpr float WaitSeconds = 0.25f;
    // The buyer and the trader spend only what lies above this.
    static constexpr float Reserve = 1000.0f;
    static constexpr int MaxShares = 5;
    // The share of turns after which the trader visits the market.
    static constexpr double TradeChance = 0.3;
    // Seconds a visit to the market may take before the trader leaves it.
    static constexpr float TradeSeconds = 15.0f;
    // Seconds the server is given to answer a name, a deal or an offer.
    static constexpr float AnswerSeconds = 3.0f;

    Autopilot(Options options, Writer writer);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Looks and presses once a frame from now on, as the front-end's input does.
    void Start();
    void Stop();
    // One look at the screen, at most one press.
    void Step();

    int TurnsPlayed() const { return m_Turns; }

private:
    enum class ETrade { None, Buy, Sell };
    // One decision: the control to press (or the field to type into), or none and why.
    struct Move {
        std::string Line;
        const engine::GameObject* Target = nullptr;
        std::optional<std::string> Typed;
        std::function<void()> Then;
        // A wait because the control is there but cannot be pressed (covered, not taking presses).
        bool bBlocked = false;
    };

    static Move Wait(std::string reason = {});
    // Pressing `control` with this line, or waiting with the reason it cannot be pressed.
    static Move Press(const engine::Component* control, std::string line, std::function<void()> then = nullptr);
    static Move Type(const engine::Component* field, const std::string& text, std::string line,
                     std::function<void()> then = nullptr);

    void Say(const std::string& line) const;
    void KeepSpeed() const;
    void CountTurns();
    Move Decide();
    std::optional<Move> NamePanel();
    std::optional<Move> OpenBox();
    std::optional<Move> Casino(const UICasino& casino);
    std::optional<Move> Market(UIGame& hud);
    Move InStockDetail(const UIStockDetail& detail);
    Move InPortfolio(const UIPlayerStocks& portfolio);
    Move InRankBoard(const UIRankBoard& board);
    std::optional<Move> NodeButton();
    Move Dice(const UIGame& hud);
    std::optional<Move> VisitMarket(const UIGame& hud);

    // Game time paces the presses; the server answers in the clock's time, whatever the game's speed.
    float Now() const;
    static float RealNow();
    int Roll(int low, int high);
    std::string NewName();

    Options m_Options;
    Writer m_Writer;
    std::mt19937_64 m_Random;
    int m_Hook = 0;
    float m_NextLook = 0.0f;
    std::string m_LastWait;

    int m_Turns = 0;
    bool m_bWalking = false;
    bool m_bDone = false;
    // The node button was pressed or passed over for this stop.
    bool m_bNodeButtonSeen = false;

    // The names' own die, made when the first name is drawn.
    std::optional<std::mt19937_64> m_NameRandom;
    std::string m_Name;
    bool m_bNameSent = false;
    float m_NameSentAt = 0.0f;
    // The panel's error text when the name was sent.
    std::string m_NameError;

    bool m_bTradeDue = false;
    ETrade m_Trade = ETrade::None;
    bool m_bTradeDone = false;
    int m_TradeCount = 0;
    std::string m_TradeStock;
    float m_TradeUntil = 0.0f;
    float m_DealUntil = 0.0f;

    bool m_bBetOnBig = true;
    bool m_bAdFailed = false;
    // Until then the money an offer's answer brings is waited for.
    float m_MoneyUntil = 0.0f;
};

} // namespace rb
