#include "server/game/AiTrader.h"

namespace rb::server {

std::vector<AiTrader::Order> AiTrader::Turn(uint64_t trader, double money, const std::vector<Quote>& quotes) {
    std::map<uint64_t, double>& seen = m_LastSeen[trader];
    const auto fell = [&](const Quote& q) {
        const auto it = seen.find(q.Stock);
        return it != seen.end() && q.Price < it->second;
    };
    std::vector<Order> orders;
    std::vector<const Quote*> rising;
    for (const Quote& q : quotes) {
        const bool gained = q.BuyPrice > 0 && q.Price >= q.BuyPrice * (1 + TakeProfit);
        if (q.Held > 0 && (fell(q) || gained)) {
            orders.push_back({q.Stock, (q.Held + 1) / 2, false});
        } else if (q.Stock != trader && !fell(q)) {
            rising.push_back(&q);
        }
    }
    // Every other turn or so, so that the market does not only go up.
    if (!rising.empty() && std::bernoulli_distribution(0.5)(m_Rng)) {
        const Quote& pick = *rising[std::uniform_int_distribution<size_t>(0, rising.size() - 1)(m_Rng)];
        const int32_t count = std::uniform_int_distribution<int32_t>(1, MaxBuyCount)(m_Rng);
        // The price climbs with each share bought; a tenth more covers that for a few shares.
        if (pick.Price > 0 && money - Reserve >= pick.Price * count * 1.1) {
            orders.push_back({pick.Stock, count, true});
        }
    }
    seen.clear();
    for (const Quote& q : quotes) {
        seen[q.Stock] = q.Price;
    }
    return orders;
}

} // namespace rb::server
