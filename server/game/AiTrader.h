#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace rb::server {

// How computer players trade on their turns, so that prices move and the hourly chart fills even for a player
// alone with them: a trader buys a few shares of a stock that has not fallen since its last look, and sells
// some of a holding that has fallen since then or that has gained enough on what it paid. Deterministic for a
// seed, and drawing on its own random engine so that the dice of the game do not depend on the trades.
class AiTrader {
public:
    // One tradable stock as the trader sees it.
    struct Quote {
        uint64_t Stock = 0;
        double Price = 0;
        // The trader's shares of it and what it paid for each on average.
        int32_t Held = 0;
        double BuyPrice = 0;
    };

    struct Order {
        uint64_t Stock = 0;
        int32_t Count = 0;
        bool Buy = false;
    };

    // Money a trader keeps for the board (rent, houses); it trades only with what it has above this.
    static constexpr double Reserve = 1000;
    static constexpr int32_t MaxBuyCount = 3;
    // The gain on the price paid at which a trader takes half its profit.
    static constexpr double TakeProfit = 0.05;

    explicit AiTrader(uint64_t seed) : m_Rng(seed) {}

    // The orders of one turn of `trader`, who has `money`. Its own stock is not among what it buys.
    std::vector<Order> Turn(uint64_t trader, double money, const std::vector<Quote>& quotes);

private:
    std::mt19937_64 m_Rng;
    // The prices each trader saw at its last turn: trader -> stock -> price.
    std::map<uint64_t, std::map<uint64_t, double>> m_LastSeen;
};

} // namespace rb::server
