#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "board/GridMapData.h"
#include "board/NodeWithPos.h"
#include "engine/Behaviour.h"
#include "game.pb.h"

namespace rb::engine {
class GameObject;
}

namespace rb {

// The board of the game scene: a closed ring of node objects named "砖块-0", "砖块-1", ... under this object,
// numbered by their index, node n-1 followed by node 0. The server plays the same board under the same ids; the
// client uses its copy to place pawns, to lay out their walks and to find the building of a node.
class GridMap : public engine::Behaviour {
public:
    // The name stem of node objects.
    static constexpr const char* itemName = "砖块";

    // The board of the loaded scene, or null.
    static GridMap* Instance() { return instance; }

    void Awake() override;
    // The table is built once, before the first frame, after every object of the scene exists.
    void Start() override;
    void OnDestroy() override;

    // Reads the node objects below this one; null when a marker has the type None (logged).
    std::unique_ptr<GridMapData> GetMapData() const;
    // Null for an id not on the board.
    GridMapNode* GetNode(int id) const;
    // The stand point of the node; an id one ring past the end is taken once round, anything else unknown is
    // the origin.
    glm::vec3 GetNodePosition(int id) const;
    // The nodes a pawn passes walking `steps` nodes on from `start`: not `start` itself, up to and including the
    // node it stops on.
    std::vector<NodeWithPos> GetNodePoints(int start, int steps) const;
    // The node action button over the node's building; nothing for a node without one.
    void ShowOperateButton(const ptm::IntoNodeResp& data) const;
    // The node's building model, or null.
    engine::GameObject* GetBuildObj(int nodeID) const;
    int NodeCount() const { return static_cast<int>(nodeMap.size()); }

    // The board as read at start; null when the read failed.
    std::unique_ptr<GridMapData> config;

private:
    inline static GridMap* instance = nullptr;
    std::unordered_map<int, std::shared_ptr<GridMapNode>> nodeMap;
};

} // namespace rb
