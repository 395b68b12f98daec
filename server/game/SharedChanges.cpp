#include "server/game/SharedChanges.h"

#include <nlohmann/json.hpp>

namespace rb::server {

bool SharedChanges::Empty() const {
    return Trades.empty() && Names.empty() && Houses.empty() && Rents.empty() && Players.empty() && Broken.empty();
}

void SharedChanges::Clear() {
    *this = SharedChanges();
}

std::string SharedChanges::Encode() const {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& t : Trades) {
        j["trades"].push_back({t.Stock, t.From, t.To});
    }
    for (const auto& n : Names) {
        j["names"].push_back({n.Player, n.Text});
    }
    for (const auto& h : Houses) {
        j["houses"].push_back({h.Node, h.Owner, h.ExpiryMs});
    }
    for (const auto& r : Rents) {
        j["rents"].push_back({r.Owner, r.Amount, r.Payer});
    }
    if (!Players.empty()) {
        j["players"] = Players;
    }
    if (!Broken.empty()) {
        j["broken"] = Broken;
    }
    // A name that is not UTF-8 is replaced, not thrown on: names are checked when set, this is a copy.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SharedChanges> SharedChanges::Decode(std::string_view text) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        return std::nullopt;
    }
    SharedChanges c;
    try {
        auto rows = [&](const char* key) { return j.contains(key) ? j.at(key) : nlohmann::json::array(); };
        for (const auto& t : rows("trades")) {
            c.Trades.push_back({t.at(0).get<uint64_t>(), t.at(1).get<double>(), t.at(2).get<double>()});
        }
        for (const auto& n : rows("names")) {
            c.Names.push_back({n.at(0).get<uint64_t>(), n.at(1).get<std::string>()});
        }
        for (const auto& h : rows("houses")) {
            c.Houses.push_back({h.at(0).get<int32_t>(), h.at(1).get<uint64_t>(), h.at(2).get<int64_t>()});
        }
        for (const auto& r : rows("rents")) {
            c.Rents.push_back({r.at(0).get<uint64_t>(), r.at(1).get<double>(), r.at(2).get<std::string>()});
        }
        c.Players = rows("players").get<std::vector<uint64_t>>();
        c.Broken = rows("broken").get<std::vector<uint64_t>>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return c;
}

} // namespace rb::server
