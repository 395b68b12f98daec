#pragma once

#include <optional>

namespace rb::framework {

// Takes the record of a load in progress out of its table when the load's callback arrives. Nothing when the
// load was cancelled meanwhile (its record is gone), or when `current` says the record under that key belongs to
// a newer load.
template <class Table, class Current>
std::optional<typename Table::mapped_type> TakeLoading(Table& table, const typename Table::key_type& key,
                                                       Current current) {
    auto found = table.find(key);
    if (found == table.end() || !current(found->second)) {
        return std::nullopt;
    }
    std::optional<typename Table::mapped_type> taken(std::move(found->second));
    table.erase(found);
    return taken;
}

template <class Table>
std::optional<typename Table::mapped_type> TakeLoading(Table& table, const typename Table::key_type& key) {
    return TakeLoading(table, key, [](const auto&) { return true; });
}

} // namespace rb::framework
