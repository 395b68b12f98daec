#include "server/game/RankIndex.h"

#include <algorithm>
#include <vector>

namespace rb::server {

namespace {

uint16_t Piece(const std::string& s, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]));
}

// Each distinct two-byte piece, once.
std::vector<uint16_t> PiecesOf(const std::string& name) {
    std::vector<uint16_t> pieces;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        pieces.push_back(Piece(name, i));
    }
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
    return pieces;
}

} // namespace

void RankIndex::Add(uint64_t id, double price) {
    const Key k{price, id};
    if (m_All.insert(k).second) {
        AddPieces(PiecesOf(m_Names.NameOf(id)), k);
    }
}

bool RankIndex::Contains(uint64_t id, double price) const {
    return m_All.find({price, id}) != m_All.end();
}

void RankIndex::Reprice(uint64_t id, double oldPrice, double newPrice) {
    if (m_All.erase({oldPrice, id}) == 0) {
        return;
    }
    const std::vector<uint16_t> pieces = PiecesOf(m_Names.NameOf(id));
    ErasePieces(pieces, {oldPrice, id});
    m_All.insert({newPrice, id});
    AddPieces(pieces, {newPrice, id});
}

void RankIndex::Remove(uint64_t id, double price) {
    if (m_All.erase({price, id}) != 0) {
        ErasePieces(PiecesOf(m_Names.NameOf(id)), {price, id});
    }
}

void RankIndex::Rename(uint64_t id, double price, const std::string& oldName) {
    if (!Contains(id, price)) {
        Add(id, price);
        return;
    }
    const Key k{price, id};
    ErasePieces(PiecesOf(oldName), k);
    AddPieces(PiecesOf(m_Names.NameOf(id)), k);
}

std::optional<uint32_t> RankIndex::RankOf(uint64_t id, double price) const {
    if (!Contains(id, price)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(m_All.order_of_key({price, id}) + 1);
}

void RankIndex::Page(uint32_t first, uint32_t count, const Visit& visit) const {
    if (first == 0) {
        return;
    }
    uint32_t rank = first;
    for (auto it = m_All.find_by_order(first - 1); it != m_All.end() && rank < first + count; ++it, ++rank) {
        visit(it->Id, rank);
    }
}

void RankIndex::Search(const std::string& key, uint32_t limit, const Visit& visit) const {
    if (key.empty() || limit == 0) {
        return;
    }
    auto holds = [&](uint64_t id) { return m_Names.NameOf(id).find(key) != std::string::npos; };
    uint32_t found = 0;
    if (key.size() == 1) {
        uint32_t rank = 0;
        for (auto it = m_All.begin(); it != m_All.end() && found < limit; ++it) {
            ++rank;
            if (holds(it->Id)) {
                visit(it->Id, rank);
                ++found;
            }
        }
        return;
    }
    // Every name that holds the key holds each of its pieces: walking the holders of the rarest one in rank
    // order finds the same matches in the same order as walking the whole board.
    const PieceTree* rarest = nullptr;
    for (size_t i = 0; i + 1 < key.size(); ++i) {
        auto it = m_ByPiece.find(Piece(key, i));
        if (it == m_ByPiece.end()) {
            return;
        }
        if (rarest == nullptr || it->second.size() < rarest->size()) {
            rarest = &it->second;
        }
    }
    for (auto it = rarest->begin(); it != rarest->end() && found < limit; ++it) {
        if (holds(it->Id)) {
            visit(it->Id, static_cast<uint32_t>(m_All.order_of_key(*it) + 1));
            ++found;
        }
    }
}

void RankIndex::AddPieces(const std::vector<uint16_t>& pieces, const Key& k) {
    for (uint16_t piece : pieces) {
        m_ByPiece[piece].insert(k);
    }
}

void RankIndex::ErasePieces(const std::vector<uint16_t>& pieces, const Key& k) {
    for (uint16_t piece : pieces) {
        auto it = m_ByPiece.find(piece);
        if (it != m_ByPiece.end() && it->second.erase(k) != 0 && it->second.empty()) {
            m_ByPiece.erase(it);
        }
    }
}

} // namespace rb::server
