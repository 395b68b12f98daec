/*
 * Turns the scene's node objects into the board table and answers lookups on it by node id. Awake
 * publishes the board, Start reads the children into config and indexes the same nodes in nodeMap,
 * and the lookups work from nodeMap alone. Until Start has run, or after a failed read, the table
 * is empty: lookups give null, the origin or an empty path.
 */
#include "board/GridMap.h"

#include "board/MapNode.h"
#include "board/UIFloatButton.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace rb {

void GridMap::Awake() {
    instance = this;
}

// The index is cleared before the result is checked, so a failed read leaves an empty board rather
// than old nodes.
void GridMap::Start() {
    config = GetMapData();
    nodeMap.clear();
    if (config == nullptr) {
        return;
    }
    for (const std::shared_ptr<GridMapNode>& node : config->Nodes) {
        nodeMap.emplace(node->ID, node);
    }
}

// Clears the shared pointer only while it still names this board, so a board that has since taken
// its place stays reachable.
void GridMap::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

namespace {

engine::Transform* DirectChild(const engine::Transform& parent, const std::string& name) {
    for (engine::Transform* child : parent.Children()) {
        if (child->GetGameObject()->Name() == name) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// Looks children up by name, not by their order in the scene. The first missing number ends the
// read and the nodes found so far are returned: with 0, 1 and 3 present, only 0 and 1 are kept. A
// marker of type None instead discards the whole board.
std::unique_ptr<GridMapData> GridMap::GetMapData() const {
    auto data = std::make_unique<GridMapData>();
    const engine::Transform& board = *GetTransform();
    const std::string stem = std::string(itemName) + "-";
    for (int i = 0; i < board.ChildCount(); ++i) {
        const engine::Transform* child = DirectChild(board, stem + std::to_string(i));
        if (child == nullptr) {
            engine::Log::Error(stem + std::to_string(i) + " is null ");
            return data;
        }
        auto node = std::make_shared<GridMapNode>();
        node->ID = i;
        const glm::vec3 position = child->Position();
        // The stand point lies half a unit below the object's position on both axes: an object at
        // x 3.5 gives X 3.0.
        node->X = position.x - 0.5f;
        node->Y = position.z - 0.5f;
        // A node without a marker still joins the ring, with default values and an empty Object.
        if (const MapNode* info = child->GetGameObject()->GetComponentInChildren<MapNode>()) {
            if (info->Type == ptm::None) {
                engine::Log::Error("info type is none " + std::to_string(i));
                return nullptr;
            }
            node->Type = info->Type;
            node->Price = info->Price;
            node->Rent = info->Rent;
            node->Events = info->Events;
            node->Time1 = info->Time1;
            node->Time2 = info->Time2;
            node->Money1 = info->Money1;
            node->Money2 = info->Money2;
            node->NeedSyncStatus = info->NeedSyncStatus;
            node->Object = info->GetGameObject();
            // A house without a price is only reported; the node stays on the board.
            if (info->Type == ptm::Build && info->Price == 0.0f) {
                engine::Log::Error("错误配置:" + child->GetGameObject()->Name());
            }
        }
        data->Nodes.push_back(std::move(node));
    }
    return data;
}

GridMapNode* GridMap::GetNode(int id) const {
    const auto it = nodeMap.find(id);
    return it == nodeMap.end() ? nullptr : it->second.get();
}

// On a board of 40 nodes, id 42 becomes 2, while 85 becomes 45, is not found and gives the origin.
glm::vec3 GridMap::GetNodePosition(int id) const {
    if (id >= NodeCount()) {
        id -= NodeCount();
    }
    const GridMapNode* node = GetNode(id);
    return node != nullptr ? glm::vec3(node->X, 0.0f, node->Y) : glm::vec3(0.0f);
}

std::vector<NodeWithPos> GridMap::GetNodePoints(int start, int steps) const {
    std::vector<NodeWithPos> points;
    const int count = NodeCount();
    // An empty board has to return here, as the wrap below divides by the node count.
    if (count == 0) {
        return points;
    }
    const int last = count - 1;
    for (int k = 1; k <= steps; ++k) {
        int id = start + k;
        // Past the last node the ring starts again at 0; a walk longer than the ring keeps going round, as the
        // server counts it.
        if (id > last) {
            // With 10 nodes, 4 steps from node 8 give 9, then 10 becomes (10 - 9 - 1) % 10 = 0,
            // then 1 and 2.
            id = (id - last - 1) % count;
        }
        if (const GridMapNode* node = GetNode(id)) {
            points.push_back({node->ID, {node->X, 0.0f, node->Y}});
        }
    }
    return points;
}

void GridMap::ShowOperateButton(const ptm::IntoNodeResp& data) const {
    const GridMapNode* node = GetNode(data.nodeid());
    UIFloatButton* button = UIFloatButton::Instance();
    if (node != nullptr && node->Object && button != nullptr) {
        button->Show(*node, data);
    }
}

engine::GameObject* GridMap::GetBuildObj(int nodeID) const {
    const GridMapNode* node = GetNode(nodeID);
    return node != nullptr ? node->Object.Get() : nullptr;
}

} // namespace rb
