#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BoardComponents.h"
#include "board/Build.h"
#include "board/GridMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "server/DevServer.h"
#include "server/game/Board.h"

namespace rb {
namespace {

using engine::GameObject;
using engine::LogLevel;

class GridMapTest : public ::testing::Test {
protected:
    // The engine is reset before and after each test, so objects and the GridMap instance of one
    // test do not reach the next.
    void SetUp() override {
        engine::Engine::Reset();
        RegisterBoardComponents();
        m_Board = GameObject::Create("GridMap");
    }
    void TearDown() override { engine::Engine::Reset(); }

    // A node object at world (x, 0, z) with a marker on a model below it, or none.
    template <class Marker = MapNode>
    Marker* AddNode(const std::string& name, float x, float z, ptm::EMapNode type, float price = 100) {
        GameObject* node = GameObject::Create(name, m_Board->GetTransform());
        node->GetTransform()->SetPosition({x, 0.0f, z});
        // The marker sits one level below the named node, so the map has to search the node's
        // children; this "Model" object is what GetBuildObj returns.
        GameObject* model = GameObject::Create("Model", node->GetTransform());
        auto* marker = model->AddComponent<Marker>();
        marker->Type = type;
        marker->Price = price;
        marker->Events = {ptm::PayRent, ptm::ForSaleBuild};
        return marker;
    }
    void AddBareNode(const std::string& name, float x) {
        GameObject::Create(name, m_Board->GetTransform())->GetTransform()->SetPosition({x, 0.0f, 0.0f});
    }
    // Adding the component comes last because the children present at that point are what the map
    // reads.
    GridMap* Finish() {
        GridMap* map = m_Board->AddComponent<GridMap>();
        engine::Engine::RunFrames(1);
        return map;
    }
    // A line of n nodes: node i stands at (i, 0, 2 i).
    GridMap* Ring(int n) {
        for (int i = 0; i < n; ++i) {
            // The half unit is absent from the reported stand point: node 3 is placed at (3.5, 0,
            // 6.5) and is reported at (3, 0, 6).
            AddNode<Build>("砖块-" + std::to_string(i), i + 0.5f, 2.0f * i + 0.5f, ptm::Build);
        }
        return Finish();
    }
    // Also checks each point against the layout made by Ring, so id 5 must come with (5, 0, 10).
    static std::vector<int> Ids(const std::vector<NodeWithPos>& points) {
        std::vector<int> ids;
        for (const NodeWithPos& point : points) {
            ids.push_back(point.ID);
            EXPECT_EQ(point.Pos, glm::vec3(point.ID, 0.0f, 2.0f * point.ID));
        }
        return ids;
    }

    GameObject* m_Board = nullptr;
    // Constructed with the fixture, before SetUp, so it also catches what is logged while the map
    // reads its nodes.
    engine::LogCapture m_Log;
};

TEST_F(GridMapTest, NodesAreReadByNameWithTheirMarkersAndStandPoints) {
    AddNode<Build>("砖块-1", 3.5f, 1.5f, ptm::Build, 0);
    AddBareNode("Decoration", 9.0f);
    // Node 0 is added after node 1 and a decoration, which shows that ids come from the names and
    // not from the child order.
    AddNode("砖块-0", 1.5f, 1.5f, ptm::Casino)->Rent = 7;
    GridMap* map = Finish();
    ASSERT_EQ(GridMap::Instance(), map);

    ASSERT_EQ(map->NodeCount(), 2);
    const GridMapNode* casino = map->GetNode(0);
    ASSERT_NE(casino, nullptr);
    EXPECT_EQ(casino->X, 1.0f);
    EXPECT_EQ(casino->Y, 1.0f);
    EXPECT_EQ(casino->Type, ptm::Casino);
    EXPECT_EQ(casino->Rent, 7.0f);
    EXPECT_EQ(casino->Events, (std::vector<ptm::ENodeEvent>{ptm::PayRent, ptm::ForSaleBuild}));
    EXPECT_EQ(map->GetBuildObj(0), casino->Object.Get());
    EXPECT_EQ(map->GetBuildObj(0)->Name(), "Model");
    // A house without a price is an authoring error, told and kept.
    EXPECT_EQ(map->GetNode(1)->Type, ptm::Build);
    EXPECT_TRUE(m_Log.Contains(LogLevel::Error, "错误配置:砖块-1"));
    // The third child is not a node: the read stops there, and says so.
    EXPECT_TRUE(m_Log.Contains(LogLevel::Error, "砖块-2 is null "));
    EXPECT_EQ(map->GetNode(2), nullptr);
}

// Three children exist, but the read goes 0, 1, 2 and stops at the gap, so node 3 is left out
// although its object is there. A node without a marker still counts; it just has type None and no
// building object.
TEST_F(GridMapTest, AMissingNodeCutsTheBoardAndANodeWithoutMarkerIsPlainGround) {
    AddBareNode("砖块-0", 0.5f);
    AddNode("砖块-1", 1.5f, 0.5f, ptm::Trap);
    AddNode("砖块-3", 3.5f, 0.5f, ptm::Trap);
    GridMap* map = Finish();
    EXPECT_EQ(map->NodeCount(), 2);
    EXPECT_TRUE(m_Log.Contains(LogLevel::Error, "砖块-2 is null "));
    ASSERT_NE(map->GetNode(0), nullptr);
    EXPECT_EQ(map->GetNode(0)->Type, ptm::None);
    EXPECT_EQ(map->GetBuildObj(0), nullptr);
    EXPECT_EQ(map->GetNode(3), nullptr);
}

// Unlike a missing marker, a marker that says None discards the whole board, including node 0,
// which was valid. Queries then answer with the origin or an empty path.
TEST_F(GridMapTest, AMarkerOfTypeNoneLeavesTheBoardEmpty) {
    AddNode("砖块-0", 0.5f, 0.5f, ptm::Build);
    AddNode("砖块-1", 1.5f, 0.5f, ptm::None);
    GridMap* map = Finish();
    EXPECT_EQ(map->config, nullptr);
    EXPECT_EQ(map->NodeCount(), 0);
    EXPECT_EQ(m_Log.Texts(LogLevel::Error), std::vector<std::string>{"info type is none 1"});
    EXPECT_EQ(map->GetNodePosition(0), glm::vec3(0.0f));
    EXPECT_TRUE(map->GetNodePoints(0, 3).empty());
}

TEST_F(GridMapTest, PathsRunForwardAndWrapOnceAtTheEndOfTheRing) {
    GridMap* map = Ring(8);
    struct Case {
        int Start, Steps;
        std::vector<int> Nodes;
    };
    // The start is left out and the target is included. From 5 with 3 steps the ids are 6, 7 and
    // 8, and 8 wraps to 0; 4 with 8 steps is a full lap that ends on its own start. Zero or
    // negative steps give no path.
    for (const Case& c : std::vector<Case>{{0, 3, {1, 2, 3}},
                                           {7, 3, {0, 1, 2}},
                                           {6, 1, {7}},
                                           {5, 3, {6, 7, 0}},
                                           {2, 0, {}},
                                           {2, -1, {}},
                                           {4, 8, {5, 6, 7, 0, 1, 2, 3, 4}}}) {
        EXPECT_EQ(Ids(map->GetNodePoints(c.Start, c.Steps)), c.Nodes) << c.Start << " + " << c.Steps;
    }
}

TEST_F(GridMapTest, PositionsAreFoundOnceRoundTheRingAndOtherwiseAtTheOrigin) {
    GridMap* map = Ring(8);
    EXPECT_EQ(map->GetNodePosition(3), glm::vec3(3, 0, 6));
    EXPECT_EQ(map->GetNodePosition(7), glm::vec3(7, 0, 14));
    EXPECT_EQ(map->GetNodePosition(8), map->GetNodePosition(0));
    EXPECT_EQ(map->GetNodePosition(9), glm::vec3(1, 0, 2));
    // The ring size is taken off once at most: 9 becomes 1, but 16 becomes 8, which is still
    // outside 0 to 7.
    for (int id : {16, 17, -1}) {
        EXPECT_EQ(map->GetNodePosition(id), glm::vec3(0.0f)) << id;
    }
    // Building lookup does not wrap, although the position lookup for the same id does.
    EXPECT_EQ(map->GetBuildObj(8), nullptr);
}

// The client and the server read the one shipped board the same way.
TEST_F(GridMapTest, TheShippedSceneHoldsTheServersBoard) {
    ASSERT_TRUE(engine::SceneManager::LoadScene("Assets/Scenes/Main.stage").IsValid());
    engine::Engine::RunFrames(1);
    GridMap* map = GridMap::Instance();
    ASSERT_NE(map, nullptr);
    std::string error;
    const auto board = server::Board::Load(server::DevServer::DefaultAssetRoot() + "/Scenes/Main.stage", error);
    ASSERT_TRUE(board) << error;
    ASSERT_EQ(map->NodeCount(), board->Size());
    // Guards the loop below against passing on an empty or tiny board.
    ASSERT_GT(map->NodeCount(), 8);
    for (const server::BoardNode& node : board->Nodes()) {
        const GridMapNode* mine = map->GetNode(node.Id);
        ASSERT_NE(mine, nullptr) << node.Id;
        EXPECT_FLOAT_EQ(mine->X, node.X) << node.Id;
        EXPECT_FLOAT_EQ(mine->Y, node.Y) << node.Id;
        EXPECT_EQ(mine->Type, node.Type) << node.Id;
        EXPECT_EQ(mine->Price, node.Price) << node.Id;
        // A node without a marker must have no building object here, just as the server records
        // it.
        EXPECT_EQ(mine->Object.Get() != nullptr, node.HasMarker) << node.Id;
    }
}

} // namespace
} // namespace rb
