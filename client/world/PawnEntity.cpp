#include "world/PawnEntity.h"

#include <glm/geometric.hpp>

#include "board/GridMap.h"
#include "board/HouseOwners.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "login/PlayerData.h"
#include "ui/UIPawnTop.h"
#include "world/AnimeComponent.h"
#include "world/EntityIDMap.h"
#include "world/PawnFan.h"
#include "world/PawnInitParam.h"

namespace rb {

namespace {

// Without a board every node lies at the world origin.
glm::vec3 NodePosition(int id) {
    const GridMap* board = GridMap::Instance();
    return board != nullptr ? board->GetNodePosition(id) : glm::vec3(0.0f);
}

} // namespace

void PawnEntity::OnInit(const std::any& userData) {
    EntityLogic::OnInit(userData);
}

void PawnEntity::OnShow(const std::any& userData) {
    const auto* param = std::any_cast<PawnInitParam>(&userData);
    if (param == nullptr || param->Property == nullptr) {
        engine::Log::Error("PawnEntity " + std::to_string(Id()) + " shown without a PawnInitParam");
        EntityLogic::OnShow(userData);
        return;
    }
    currentNodeID = static_cast<std::int32_t>(param->Property->GridNode);
    // The board decides where a pawn stands; the server's position only says the same in world units.
    GetTransform()->SetPosition(NodePosition(currentNodeID));
    RotaAbleRoot = GetTransform()->Find("RotaAble");
    FaceTowards(NodePosition(currentNodeID + 1));
    Property = param->Property;
    EntityType = param->EntityType;
    pathNodes.clear();
    IsMoving = false;
    CalcHeight();
    EntityLogic::OnShow(userData);
    topPanel = GetGameObject()->GetComponentInChildren<UIPawnTop>(true);
    if (topPanel != nullptr) {
        topPanel->RefreshName(Property->Name);
    }
    SetTag();
    aniComp = GetGameObject()->GetComponent<AnimeComponent>();
    if (aniComp == nullptr) {
        aniComp = GetGameObject()->AddComponent<AnimeComponent>();
    }
    aniComp->Init(this);
    InitPawnProperty();
    // A figure kept from an earlier show may still stand in a fan: rest is where the template put it.
    if (m_FanNode < 0) {
        m_FigureRest = RotaAbleRoot != nullptr ? RotaAbleRoot->LocalPosition() : glm::vec3(0.0f);
        m_TopRest = topPanel != nullptr ? topPanel->GetTransform()->LocalPosition() : glm::vec3(0.0f);
    }
    StandOn(currentNodeID);
}

void PawnEntity::OnHide(bool isShutdown, const std::any& userData) {
    EntityLogic::OnHide(isShutdown, userData);
    if (engine::GameObject* model = RoleModel.Get()) {
        engine::Object::Destroy(model);
    }
    if (Property != nullptr) {
        Property->UnRegisterChangeCallback();
    }
    pathNodes.clear();
    IsMoving = false;
    StandOn(-1);
}

void PawnEntity::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    EntityLogic::OnUpdate(elapseSeconds, realElapseSeconds);
    if (pathNodes.empty()) {
        return;
    }
    engine::Transform* self = GetTransform();
    const glm::vec3 target = pathNodes.front().Pos;
    const glm::vec3 position = self->Position();
    const float distance = glm::distance(position, target);
    if (distance > ReachDistance) {
        const float step = std::min(WalkSpeed * elapseSeconds, distance);
        self->SetPosition(position + (target - position) * (step / distance));
        return;
    }
    const NodeWithPos reached = pathNodes.front();
    // Taken off first: what OnMoveDone starts (a new walk) must not lose its own first node.
    pathNodes.pop_front();
    if (pathNodes.empty()) {
        OnMoveDone(reached.ID);
    } else {
        FaceTowards(pathNodes.front().Pos);
        // A hop for every node walked, as a piece is moved on a board; the last one's fall is the landing.
        if (aniComp != nullptr) {
            aniComp->Jump();
        }
    }
}

void PawnEntity::UpdateProps(std::uint32_t num, const std::string& bytes) {
    if (Property != nullptr) {
        Property->UpdateData(num, bytes);
    }
}

void PawnEntity::UpdateProxyMoveData(const ptm::MoveUpdate&) {}

void PawnEntity::OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                  const PropertyValue& oldValue) {
    // Money changes rise over the pawn whose money it is, whatever made them: the counter at the top only
    // shows the local player's, and not where it happened.
    if (propName != "Money") {
        return;
    }
    const auto* now = std::get_if<float>(&newValue);
    const auto* before = std::get_if<float>(&oldValue);
    if (now == nullptr || before == nullptr) {
        return;
    }
    const double delta = static_cast<double>(*now) - static_cast<double>(*before);
    if (topPanel != nullptr) {
        topPanel->ShowMoneyChange(delta);
    }
    if (HouseOwners* houses = HouseOwners::Instance()) {
        houses->OnPawnMoney(*this, delta);
    }
}

void PawnEntity::InitPawnProperty() {
    if (Property == nullptr) {
        return;
    }
    Property->RegisterChangeCallback(
        [this](const std::string& propName, const PropertyValue& newValue, const PropertyValue& oldValue) {
            OnPropertyChange(propName, newValue, oldValue);
        },
        WatchedProperties());
}

void PawnEntity::SetLive() {
    if (aniComp != nullptr) {
        aniComp->Relive();
    }
}

void PawnEntity::MoveTo(std::int32_t start, std::int32_t steps) {
    GetTransform()->SetPosition(NodePosition(start));
    IsMoving = true;
    pathNodes.clear();
    if (const GridMap* board = GridMap::Instance()) {
        for (const NodeWithPos& node : board->GetNodePoints(start, steps)) {
            pathNodes.push_back(node);
        }
    }
    if (WalkObserver) {
        WalkObserver(*this, start, steps, pathNodes.empty() ? start : pathNodes.back().ID);
    }
    if (pathNodes.empty()) {
        // No node would ever be reached to end the walk, and the die would stay blocked.
        IsMoving = false;
        StandOn(start);
        return;
    }
    currentNodeID = start;
    FaceTowards(pathNodes.front().Pos);
    StandOn(-1);
    if (aniComp != nullptr) {
        aniComp->Jump();
    }
}

void PawnEntity::OnMoveDone(std::int32_t nodeID) {
    IsMoving = false;
    StandOn(nodeID);
}

// Keeps the pawn's height and leaves pathNodes untouched, so a walk in progress goes on from the
// new place towards the same node.
void PawnEntity::Teleport(const glm::vec3& pos) {
    engine::Transform* self = GetTransform();
    self->SetPosition({pos.x, self->Position().y, pos.z});
}

// Snaps a yaw in degrees, taken from drt.y and expected between 0 and 360, to the nearest axis.
// The upper bounds are inclusive: 45 gives +z, 46 gives +x, 180 gives -z and 270 gives -x.
glm::vec3 PawnEntity::GetDirection(const glm::vec3& drt) {
    const float yaw = drt.y;
    if ((yaw > 315.0f && yaw <= 360.0f) || (yaw >= 0.0f && yaw <= 45.0f)) {
        return {0.0f, 0.0f, 1.0f};
    }
    if (yaw > 45.0f && yaw <= 135.0f) {
        return {1.0f, 0.0f, 0.0f};
    }
    if (yaw > 135.0f && yaw <= 225.0f) {
        return {0.0f, 0.0f, -1.0f};
    }
    return {-1.0f, 0.0f, 0.0f};
}

// FaceTowards turns the RotaAble child and not the pawn's root, so the heading is read from that
// child when there is one.
glm::vec3 PawnEntity::GetDireciton() const {
    return RotaAbleRoot != nullptr ? RotaAbleRoot->Forward() : GetTransform()->Forward();
}

bool PawnEntity::IsPlayer() const {
    const PlayerData* data = PlayerData::Instance();
    // Compares server ids, because the local id says nothing about who owns the pawn.
    return data != nullptr && EntityIDMap::GetID(static_cast<std::int32_t>(Id())) == data->EntityId;
}

// A pawn that has no properties yet counts as alive.
bool PawnEntity::IsDead() const {
    return Property != nullptr && Property->State == ptm::DeadStatus;
}

engine::Transform* PawnEntity::GetOrCreateTopPropTransfrom(engine::Transform* modelTran) {
    if (modelTran == nullptr) {
        return nullptr;
    }
    topPropTran = modelTran->Find("TopPropTran");
    if (!topPropTran) {
        engine::GameObject* anchor = engine::GameObject::Create("TopPropTran", GetTransform());
        anchor->GetTransform()->SetLocalPosition({0.0f, Height, 0.0f});
        topPropTran = anchor->GetTransform();
    }
    const glm::vec3 scale = modelTran->LocalScale();
    // Cancels the model's scale for an anchor that sits under it: a model scaled by 2 gives the
    // anchor 0.5, and the product is 1.
    topPropTran->SetLocalScale({1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z});
    return topPropTran.Get();
}

void PawnEntity::CalcHeight() {
    // Without a box collider Height keeps the value it had.
    if (const auto* box = GetGameObject()->GetComponent<engine::BoxCollider>()) {
        Height = box->Center().y + box->Size().y * GetTransform()->LocalScale().y;
    }
}

void PawnEntity::SetFanSlot(const glm::vec2& offset, int row) {
    if (RotaAbleRoot != nullptr) {
        RotaAbleRoot->SetLocalPosition(m_FigureRest + glm::vec3(offset.x, 0.0f, offset.y));
    }
    if (topPanel != nullptr) {
        topPanel->GetTransform()->SetLocalPosition(
            m_TopRest + glm::vec3(offset.x, static_cast<float>(row) * PawnFan::NameRowHeight, offset.y));
    }
}

void PawnEntity::StandOn(int node) {
    const int left = m_FanNode;
    m_FanNode = node;
    if (node < 0) {
        // Walking, a figure is back in the middle of its pawn.
        SetFanSlot(glm::vec2(0.0f), 0);
    }
    PawnFan::Move(*this, left, node);
}

PawnEntity::~PawnEntity() {
    // A pawn destroyed with its scene, never hidden, must not be left standing in a fan.
    if (m_FanNode >= 0) {
        PawnFan::Move(*this, m_FanNode, -1);
    }
}

void PawnEntity::SetTag() {
    // Pawns of other entity types keep the tag their object came with.
    if (EntityType == "Player") {
        GetGameObject()->SetTag(IsPlayer() ? "Player" : "Role");
    }
}

void PawnEntity::FaceTowards(const glm::vec3& target) {
    if (RotaAbleRoot == nullptr) {
        return;
    }
    const glm::vec3 from = RotaAbleRoot->Position();
    // The target is brought to the figure's own height so that it turns about the vertical axis
    // only: from height 1, a target at height 0 is looked at as if it were at 1, and the figure
    // does not tip forward.
    const glm::vec3 level{target.x, from.y, target.z};
    // Standing on the target there is no way to face; the figure keeps its heading.
    if (glm::distance(from, level) < 1e-4f) {
        return;
    }
    RotaAbleRoot->LookAt(level);
}

} // namespace rb
