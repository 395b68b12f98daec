#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rb {

// What an autopilot does beyond throwing the die and walking. Each persona adds one kind of play.
enum class EBotPersona {
    Roller,    // throws and walks, nothing more
    Buyer,     // buys the houses it stops on while it keeps a reserve
    Trader,    // opens the rank board and the stock panel, buys and sells shares
    Gambler,   // bets in the casino
    Adwatcher, // watches an advertisement when too broke to throw
};

// "roller", "buyer", "trader", "gambler", "adwatcher".
std::string_view BotPersonaName(EBotPersona persona);
std::optional<EBotPersona> ParseBotPersona(std::string_view name);
// The names joined for a help text: "roller, buyer, ...".
std::string BotPersonaNames();

} // namespace rb
