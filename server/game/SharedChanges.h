#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb::server {

// What the other game processes of a cluster must learn of a round once it is stored: what they show of it
// (prices, names, houses) and what they must act on (rent for a player they hold). Each process keeps a copy of
// every stock, name and house; the database holds the truth, and these keep the copies in step.
struct SharedChanges {
    struct Trade {
        uint64_t Stock = 0;
        double From = 0; // the price before the trade, as the trading process had it
        double To = 0;
    };
    struct Name {
        uint64_t Player = 0;
        std::string Text;
    };
    struct House {
        int32_t Node = 0;
        uint64_t Owner = 0; // 0: given up
        int64_t ExpiryMs = 0;
    };
    // Paid into the owner's pending rent; the process holding the owner moves it to the owner's money.
    struct Rent {
        uint64_t Owner = 0;
        double Amount = 0;
        std::string Payer; // the payer's name, as the owner is told
    };

    std::vector<Trade> Trades;
    std::vector<Name> Names;
    std::vector<House> Houses;
    std::vector<Rent> Rents;
    std::vector<uint64_t> Players; // new players
    std::vector<uint64_t> Broken;  // stocks no longer traded

    bool Empty() const;
    void Clear();
    // JSON; Decode refuses anything not of this shape.
    std::string Encode() const;
    static std::optional<SharedChanges> Decode(std::string_view text);
};

} // namespace rb::server
