#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "board/NodeWithPos.h"
#include "engine/Ref.h"
#include "framework/entity/EntityLogic.h"
#include "world/IPawnEntity.h"
#include "world/IPropertyUpdater.h"
#include "world/PawnProperty.h"

namespace rb::engine {
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb {

class AnimeComponent;
class UIPawnTop;

// The logic of every figure on the board, shown from the entity asset "Role" with a PawnInitParam: it stands
// on the node its property names, walks the board path when a dice result arrives, and keeps the property
// object whose changes it listens to. The local player's pawn is its subclass PlayerEntity.
class PawnEntity : public framework::EntityLogic, public IPawnEntity, public IPropertyUpdater {
public:
    static constexpr float WalkSpeed = 3.0f;
    // A node is reached this close to it; the pawn is not snapped onto it.
    static constexpr float ReachDistance = 0.2f;

    // Told of every walk as it starts: the pawn, its start node, the steps and the node it will stop on.
    inline static std::function<void(const PawnEntity& pawn, int start, int steps, int endNode)> WalkObserver;

    ~PawnEntity() override;

    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    // Walks, every frame while there is a path.
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    void UpdateProps(std::uint32_t num, const std::string& bytes) override;
    // Pawns move only by MoveTo; movement updates change nothing.
    void UpdateProxyMoveData(const ptm::MoveUpdate& data) override;
    virtual void OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                  const PropertyValue& oldValue);
    // Routes the property's changes to OnPropertyChange of this pawn, for the fields WatchedProperties names.
    virtual void InitPawnProperty();
    // The property fields whose changes OnPropertyChange hears of (a pawn shows its money's changes); the records
    // of the others are stored without building the values a callback is handed.
    virtual std::vector<std::string> WatchedProperties() const { return {"Money"}; }
    virtual void SetLive();
    virtual void MoveTo(std::int32_t start, std::int32_t steps);
    virtual void OnMoveDone(std::int32_t nodeID);

    void Teleport(const glm::vec3& pos);
    // One of the four board directions for a yaw of drt.y degrees.
    static glm::vec3 GetDirection(const glm::vec3& drt);
    // Where the turning part of the figure faces.
    glm::vec3 GetDireciton() const;
    float GetHeight() const { return Height; }
    int GetID() const { return Id(); }
    // The server id mapped to this pawn's local id is the local player's.
    bool IsPlayer() const;
    // The node the pawn stands on for the fan of its neighbours; -1 while it walks or is hidden.
    int FanNode() const { return m_FanNode; }
    // Moves the figure by `offset` on the board plane from where it rests and lifts its name plate `row` rows;
    // the pawn itself stays where it is.
    void SetFanSlot(const glm::vec2& offset, int row);
    bool IsDead() const;
    // The anchor above the figure for an item shown over the head, scaled so the item keeps its own size.
    engine::Transform* GetOrCreateTopPropTransfrom(engine::Transform* modelTran);
    void CalcHeight();

    float Height = 0;
    std::shared_ptr<PawnProperty> Property;
    // The pawn's animation driver, on its own object.
    AnimeComponent* aniComp = nullptr;
    std::string EntityType;
    // The figure's model; destroyed when the pawn is hidden.
    engine::Ref<engine::GameObject> RoleModel;
    engine::Ref<engine::Transform> topPropTran;
    // The name plate and info above the figure.
    UIPawnTop* topPanel = nullptr;
    // The child "RotaAble": the part of the figure that turns to face the walk.
    engine::Transform* RotaAbleRoot = nullptr;
    // The nodes still to walk, the next target first.
    std::deque<NodeWithPos> pathNodes;
    // The node the pawn was shown on, then the start node of its last walk.
    std::int32_t currentNodeID = 0;
    bool IsMoving = false;

protected:
    void SetTag();
    // Counts the pawn among those standing on `node` (-1: none), re-spreading the node it left and the one it
    // joins.
    void StandOn(int node);
    // Turns the figure towards a point of the board, staying upright.
    void FaceTowards(const glm::vec3& target);

private:
    int m_FanNode = -1;
    glm::vec3 m_FigureRest{0.0f};
    glm::vec3 m_TopRest{0.0f};
};

} // namespace rb
