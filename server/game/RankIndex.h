#pragma once

#include "server/game/Roster.h"

#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace rb::server {

// The named players' stocks in rank order: by price, highest first, then by id. A page and a player's rank
// cost a page, not a sort. The same order is kept for every two-byte piece of the names, so a name search
// walks only the players whose names hold the key's rarest piece and stops at a full page; a one-byte key
// walks the whole board to a full page.
class RankIndex {
public:
    explicit RankIndex(const Roster& names) : m_Names(names) {}

    // The player's name is read from the roster: it must be set before Add and stay until Rename.
    void Add(uint64_t id, double price);
    void Reprice(uint64_t id, double oldPrice, double newPrice);
    void Remove(uint64_t id, double price);
    // The roster holds the new name already; the old one says which pieces the player leaves.
    void Rename(uint64_t id, double price, const std::string& oldName);

    size_t Size() const { return m_All.size(); }
    // Rank 1 is the top; empty for a stock not on the board.
    std::optional<uint32_t> RankOf(uint64_t id, double price) const;

    using Visit = std::function<void(uint64_t id, uint32_t rank)>;
    // The stocks from rank `first` on, at most `count` of them.
    void Page(uint32_t first, uint32_t count, const Visit& visit) const;
    // The best-ranked names holding `key`, at most `limit` of them, in rank order.
    void Search(const std::string& key, uint32_t limit, const Visit& visit) const;

private:
    struct Key {
        double Price;
        uint64_t Id;
    };
    struct Order {
        bool operator()(const Key& a, const Key& b) const {
            return a.Price != b.Price ? a.Price > b.Price : a.Id < b.Id;
        }
    };
    // Ranks are counted on the whole board only; a piece's players need only their order.
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, Order, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    using PieceTree = std::set<Key, Order>;

    bool Contains(uint64_t id, double price) const;
    // A name's distinct two-byte pieces, each naming the players it is in.
    void AddPieces(const std::vector<uint16_t>& pieces, const Key& k);
    void ErasePieces(const std::vector<uint16_t>& pieces, const Key& k);

    const Roster& m_Names;
    Tree m_All;
    std::unordered_map<uint16_t, PieceTree> m_ByPiece;
};

} // namespace rb::server
