#include "board/HouseOwners.h"

#include <algorithm>
#include <cmath>

#include "board/GridMap.h"
#include "board/GridMapNode.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/PrimitiveRenderer.h"
#include "login/PlayerData.h"
#include "world/PawnEntity.h"
#include "world/PawnLook.h"

namespace rb {

namespace {

// A price and a money drop are the same floats sent twice; anything closer than a cent is the same amount.
constexpr double SameAmount = 0.01;
// Drawn over the tiles and the kind badges, which sit at -2 and -1.
constexpr int MarkOrder = 0;

void AddPart(engine::GameObject& mark, const char* name, const glm::vec3& at, const glm::vec3& size,
             const engine::Color& color, const glm::vec3& euler = glm::vec3(0.0f)) {
    engine::GameObject* part = engine::GameObject::Create(name, mark.GetTransform());
    part->GetTransform()->SetLocalPosition(at);
    part->GetTransform()->SetLocalScale(size);
    part->GetTransform()->SetLocalEulerAngles(euler);
    auto* look = part->AddComponent<engine::PrimitiveRenderer>();
    look->SetShape(engine::PrimitiveShape::Box);
    look->SetColor(color);
    look->SetSortingOrder(MarkOrder);
}

} // namespace

void HouseOwners::Awake() {
    instance = this;
}

void HouseOwners::OnDestroy() {
    if (instance == this) {
        instance = nullptr;
    }
}

void HouseOwners::Learn(const ptm::IntoNodeResp& data, std::int64_t nowSeconds) {
    if (data.nodetype() != ptm::Build) {
        return;
    }
    if (data.event() == ptm::ForSaleBuild) {
        Clear(data.nodeid());
    } else if (data.event() == ptm::PayRent && data.owner() != 0) {
        // The two clocks disagree by some seconds at least; an ownership never lasts longer than its rule.
        const auto left = static_cast<float>(std::clamp<std::int64_t>(data.time() - nowSeconds, 1, 600));
        SetOwner(data.nodeid(), data.owner(), data.ownername(), std::min(left, OwnershipSeconds));
    }
}

void HouseOwners::SetOwner(int node, std::uint64_t dbid, const std::string& name, float seconds) {
    const GridMap* board = GridMap::Instance();
    const GridMapNode* mapNode = board != nullptr ? board->GetNode(node) : nullptr;
    if (mapNode == nullptr || mapNode->Type != ptm::Build || dbid == 0) {
        return;
    }
    Owner& owner = m_Owners[node];
    const bool bSameOwner = owner.DBID == dbid;
    owner.DBID = dbid;
    owner.Name = name;
    owner.Until = engine::Time::SinceStartPrecise() + seconds;
    if (!bSameOwner || MarkOf(node) == nullptr) {
        PutMark(node, owner);
    }
    ++m_Version;
    ScheduleExpiry();
}

void HouseOwners::Clear(int node) {
    if (m_Owners.erase(node) == 0) {
        return;
    }
    DropMark(node);
    ++m_Version;
    ScheduleExpiry();
}

void HouseOwners::OnPawnMoney(const PawnEntity& pawn, double delta) {
    if (pawn.Property == nullptr || pawn.IsMoving || !pawn.Property->IsIntoNode || delta >= 0) {
        return;
    }
    const int node = static_cast<int>(pawn.Property->GridNode);
    const GridMap* board = GridMap::Instance();
    const GridMapNode* mapNode = board != nullptr ? board->GetNode(node) : nullptr;
    if (mapNode == nullptr || mapNode->Type != ptm::Build || OwnerOf(node) != nullptr) {
        return;
    }
    // Standing on a free house, only its purchase takes exactly its price.
    if (std::abs(delta + static_cast<double>(mapNode->Price)) < SameAmount) {
        SetOwner(node, pawn.Property->StockID, pawn.Property->Name);
    }
}

const HouseOwners::Owner* HouseOwners::OwnerOf(int node) const {
    const auto found = m_Owners.find(node);
    return found != m_Owners.end() ? &found->second : nullptr;
}

engine::GameObject* HouseOwners::MarkOf(int node) const {
    const auto found = m_Marks.find(node);
    return found != m_Marks.end() ? found->second.Get() : nullptr;
}

void HouseOwners::Expire() {
    const double now = engine::Time::SinceStartPrecise();
    for (auto it = m_Owners.begin(); it != m_Owners.end();) {
        if (it->second.Until <= now) {
            DropMark(it->first);
            it = m_Owners.erase(it);
            ++m_Version;
        } else {
            ++it;
        }
    }
    ScheduleExpiry();
}

void HouseOwners::ScheduleExpiry() {
    // One timer for the soonest end: an idle board does no work between ends.
    CancelInvoke(ExpiryTimer);
    if (m_Owners.empty()) {
        return;
    }
    double soonest = m_Owners.begin()->second.Until;
    for (const auto& [node, owner] : m_Owners) {
        soonest = std::min(soonest, owner.Until);
    }
    const double wait = std::max(0.0, soonest - engine::Time::SinceStartPrecise());
    Invoke(ExpiryTimer, static_cast<float>(wait) + 0.01f, [this] { Expire(); });
}

void HouseOwners::PutMark(int node, const Owner& owner) {
    DropMark(node);
    const GridMap* board = GridMap::Instance();
    const GridMapNode* mapNode = board != nullptr ? board->GetNode(node) : nullptr;
    engine::GameObject* house = mapNode != nullptr ? mapNode->Object.Get() : nullptr;
    if (house == nullptr) {
        return;
    }
    // Under the house's tile rather than the house, so the house's own scale does not squash the mark.
    engine::Transform* tile = house->GetTransform()->Parent();
    engine::GameObject* mark = engine::GameObject::Create("OwnerMark", tile != nullptr ? tile : house->GetTransform());
    const glm::vec3 foot = house->GetTransform()->Position();
    mark->GetTransform()->SetPosition({foot.x, 0.0f, foot.z});
    const engine::Color color = PawnLook::ColorOf(owner.DBID);
    AddPart(*mark, "Base", {0.0f, 0.07f, 0.0f}, {0.86f, 0.04f, 0.86f}, color);
    AddPart(*mark, "Pole", {0.0f, 1.05f, 0.0f}, {0.05f, 0.9f, 0.05f}, {0.95f, 0.95f, 0.95f, 1.0f});
    AddPart(*mark, "Flag", {0.2f, 1.35f, 0.0f}, {0.36f, 0.24f, 0.04f}, color);
    const PlayerData* player = PlayerData::Instance();
    if (player != nullptr && player->EntityDBID == owner.DBID) {
        AddPart(*mark, "Star", {0.0f, 1.62f, 0.0f}, {0.2f, 0.2f, 0.2f}, {1.0f, 0.84f, 0.1f, 1.0f},
                {45.0f, 0.0f, 45.0f});
    }
    m_Marks[node] = mark;
}

void HouseOwners::DropMark(int node) {
    const auto found = m_Marks.find(node);
    if (found == m_Marks.end()) {
        return;
    }
    if (engine::GameObject* mark = found->second.Get()) {
        engine::Object::Destroy(mark);
    }
    m_Marks.erase(found);
}

} // namespace rb
