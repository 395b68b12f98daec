#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rb::server {

// One node of the ring, read from its marker in the game scene. Ids are ring indices: node i is followed by
// node i + 1 and the last node by node 0.
struct BoardNode {
    int32_t Id = 0;
    std::string ObjectName;
    float X = 0; // stand point, as the client computes it (world x - 0.5, world z - 0.5)
    float Y = 0;
    bool HasMarker = false;
    int32_t Type = 0;            // EMapNode
    std::vector<int32_t> Events; // ENodeEvent
    float Price = 0;
    float Rent = 0;
    int32_t Time1 = 0;
    int32_t Time2 = 0;
    float Money1 = 0;
    float Money2 = 0;
    bool NeedSyncStatus = false;

    bool HasEvent(int32_t e) const;
};

class Board {
public:
    // Reads the board object "GridMap" of a scene file the way the client reads it; none with the reason in
    // error when the file, the board object or a marker is unusable.
    static std::optional<Board> Load(const std::string& path, std::string& error);
    static std::optional<Board> Parse(const std::string& text, const std::string& fileName, std::string& error);

    int32_t Size() const { return static_cast<int32_t>(m_Nodes.size()); }
    bool Contains(int32_t id) const { return id >= 0 && id < Size(); }
    const BoardNode& Node(int32_t id) const { return m_Nodes.at(static_cast<size_t>(id)); }
    const std::vector<BoardNode>& Nodes() const { return m_Nodes; }
    // Extent of the stand points, for the area-of-interest description.
    float Width() const;
    float Height() const;

private:
    std::vector<BoardNode> m_Nodes;
};

} // namespace rb::server
