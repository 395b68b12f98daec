/*
 * Translates personas to words and back through one table, whose order is also the order of the
 * joined list.
 */
#include "bot/BotPersona.h"

#include <array>
#include <utility>

namespace rb {

namespace {

constexpr std::array<std::pair<EBotPersona, std::string_view>, 5> Names{{
    {EBotPersona::Roller, "roller"},
    {EBotPersona::Buyer, "buyer"},
    {EBotPersona::Trader, "trader"},
    {EBotPersona::Gambler, "gambler"},
    {EBotPersona::Adwatcher, "adwatcher"},
}};

} // namespace

std::string_view BotPersonaName(EBotPersona persona) {
    for (const auto& [value, name] : Names) {
        if (value == persona) {
            return name;
        }
    }
    // Reached only by a value with no row in the table, such as a new enumerator without one; the
    // caller still gets a name.
    return "roller";
}

std::optional<EBotPersona> ParseBotPersona(std::string_view name) {
    // The match is exact and case-sensitive: "Buyer" gives nullopt.
    for (const auto& [value, known] : Names) {
        if (known == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string BotPersonaNames() {
    std::string all;
    for (const auto& [value, name] : Names) {
        all += (all.empty() ? "" : ", ") + std::string(name);
    }
    return all;
}

} // namespace rb
