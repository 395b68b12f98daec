#include "server/game/Board.h"

#include "server/game/Printable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <sstream>

namespace rb::server {

namespace {

using Json = nlohmann::json;
using Vec3 = std::array<float, 3>;

constexpr const char* kItemName = "砖块-";

Vec3 ReadVec(const Json& transform, const char* key, Vec3 fallback) {
    if (!transform.is_object() || !transform.contains(key)) {
        return fallback;
    }
    const Json& v = transform.at(key);
    if (!v.is_array() || v.size() != 3) {
        throw std::runtime_error(std::string("transform ") + key + " is not a 3-vector");
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// World position of a child given its parent's world position and scale. The board is authored without
// rotations; a rotated object is reported because its children would land elsewhere on the client.
struct Frame {
    Vec3 Pos{0, 0, 0};
    Vec3 Scale{1, 1, 1};
};

Frame ChildFrame(const Frame& parent, const Json& object) {
    const Json transform = object.value("transform", Json::object());
    const Vec3 local = ReadVec(transform, "position", {0, 0, 0});
    const Vec3 scale = ReadVec(transform, "scale", {1, 1, 1});
    const Vec3 rotation = ReadVec(transform, "rotation", {0, 0, 0});
    if (rotation != Vec3{0, 0, 0}) {
        throw std::runtime_error("object " + object.value("name", std::string()) +
                                 " is rotated; the board must be authored without rotations");
    }
    Frame f;
    for (int i = 0; i < 3; ++i) {
        f.Pos[i] = parent.Pos[i] + parent.Scale[i] * local[i];
        f.Scale[i] = parent.Scale[i] * scale[i];
    }
    return f;
}

bool IsActive(const Json& object) {
    return object.value("active", true);
}

// The array under key, or an empty one; a reference, so that pointers into it outlive the call.
const Json& ArrayOf(const Json& object, const char* key) {
    static const Json empty = Json::array();
    auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// Depth first over the object and its active descendants, as the client looks for the marker.
const Json* FindMarker(const Json& object) {
    for (const Json& c : ArrayOf(object, "components")) {
        const std::string type = c.value("type", std::string());
        if (type == "MapNode" || type == "Build") {
            return &c;
        }
    }
    for (const Json& child : ArrayOf(object, "children")) {
        if (!IsActive(child)) {
            continue;
        }
        if (const Json* m = FindMarker(child)) {
            return m;
        }
    }
    return nullptr;
}

void ReadMarker(const Json& marker, BoardNode& node) {
    const Json fields = marker.value("fields", Json::object());
    node.HasMarker = true;
    node.Type = fields.value("Type", 0);
    node.Price = fields.value("Price", 0.0f);
    node.Rent = fields.value("Rent", 0.0f);
    node.Time1 = fields.value("Time1", 0);
    node.Time2 = fields.value("Time2", 0);
    node.Money1 = fields.value("Money1", 0.0f);
    node.Money2 = fields.value("Money2", 0.0f);
    node.NeedSyncStatus = fields.value("NeedSyncStatus", false);
    node.Events = fields.value("Events", std::vector<int32_t>{});
}

} // namespace

bool BoardNode::HasEvent(int32_t e) const {
    return std::find(Events.begin(), Events.end(), e) != Events.end();
}

std::optional<Board> Board::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open board file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

std::optional<Board> Board::Parse(const std::string& text, const std::string& fileName, std::string& error) {
    try {
        const Json doc = Json::parse(text);
        const Json* gridMap = nullptr;
        for (const Json& o : doc.at("objects")) {
            if (o.value("name", std::string()) == "GridMap") {
                gridMap = &o;
                break;
            }
        }
        if (gridMap == nullptr) {
            error = fileName + ": no top-level object GridMap";
            return std::nullopt;
        }
        const Frame boardFrame = ChildFrame(Frame{}, *gridMap);
        const Json& children = ArrayOf(*gridMap, "children");
        Board board;
        for (size_t i = 0; i < children.size(); ++i) {
            const std::string wanted = kItemName + std::to_string(i);
            const Json* child = nullptr;
            for (const Json& c : children) {
                if (c.value("name", std::string()) == wanted) {
                    child = &c;
                    break;
                }
            }
            if (child == nullptr) {
                // The client cuts the ring at the first missing index; so does the server.
                spdlog::error("{}: {} is null", Printable(fileName, 1024), wanted);
                break;
            }
            BoardNode node;
            node.Id = static_cast<int32_t>(i);
            node.ObjectName = wanted;
            const Frame f = ChildFrame(boardFrame, *child);
            node.X = f.Pos[0] - 0.5f;
            node.Y = f.Pos[2] - 0.5f;
            if (const Json* marker = FindMarker(*child)) {
                ReadMarker(*marker, node);
                if (node.Type == 0) {
                    error = fileName + ": node " + std::to_string(i) + " has a marker of type None";
                    return std::nullopt;
                }
                if (node.Type < 0 || node.Type > 4) {
                    error =
                        fileName + ": node " + std::to_string(i) + " has an unknown type " + std::to_string(node.Type);
                    return std::nullopt;
                }
                // Every amount is money the rules move between players; a negative one would make it from nothing.
                for (const float amount : {node.Price, node.Rent, node.Money1, node.Money2}) {
                    if (!(amount >= 0)) {
                        error = fileName + ": node " + std::to_string(i) + " has a negative amount";
                        return std::nullopt;
                    }
                }
            }
            board.m_Nodes.push_back(std::move(node));
        }
        if (board.m_Nodes.size() < 2) {
            error = fileName + ": the board needs at least two nodes";
            return std::nullopt;
        }
        return board;
    } catch (const std::exception& e) {
        error = fileName + ": " + e.what();
        return std::nullopt;
    }
}

float Board::Width() const {
    auto [lo, hi] = std::minmax_element(m_Nodes.begin(), m_Nodes.end(),
                                        [](const BoardNode& a, const BoardNode& b) { return a.X < b.X; });
    return hi->X - lo->X + 1;
}

float Board::Height() const {
    auto [lo, hi] = std::minmax_element(m_Nodes.begin(), m_Nodes.end(),
                                        [](const BoardNode& a, const BoardNode& b) { return a.Y < b.Y; });
    return hi->Y - lo->Y + 1;
}

} // namespace rb::server
