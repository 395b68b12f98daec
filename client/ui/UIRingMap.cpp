#include "ui/UIRingMap.h"

#include <algorithm>

#include "board/GridMap.h"
#include "board/GridMapNode.h"
#include "board/HouseOwners.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture.h"
#include "framework/entity/EntityComponent.h"
#include "login/PlayerData.h"
#include "shell/GameEntry.h"
#include "world/PawnEntity.h"
#include "world/PawnLook.h"

namespace rb {

namespace {

const engine::Color kFreeHouse{0.93f, 0.9f, 0.84f, 1.0f};
const engine::Color kOtherNode{0.55f, 0.62f, 0.72f, 1.0f};
const engine::Color kGold{1.0f, 0.84f, 0.1f, 1.0f};
const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

void Place(engine::Image& image, const glm::vec2& at, float size) {
    auto* rect = image.GetRectTransform();
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta({size, size});
}

} // namespace

void UIRingMap::Start() {
    if (toggleBtn != nullptr) {
        toggleBtn->OnClick().AddListener([this] { OnClickToggle(); });
    }
    if (dotTexture != nullptr) {
        m_DotSprite = engine::Sprite::FromTexture(dotTexture);
    }
    if (auto* rect = dynamic_cast<engine::RectTransform*>(GetTransform())) {
        m_SmallPosition = rect->AnchoredPosition();
        m_SmallAnchor = rect->AnchorMin();
        m_SmallPivot = rect->Pivot();
    }
}

void UIRingMap::LateUpdate() {
    if (!m_bBuilt) {
        BuildNodes();
    }
    if (!m_bBuilt) {
        return;
    }
    if (const HouseOwners* houses = HouseOwners::Instance(); houses != nullptr && houses->Version() != m_HousesSeen) {
        PaintHouses();
    }
    PlacePawns();
}

void UIRingMap::OnClickToggle() {
    auto* rect = dynamic_cast<engine::RectTransform*>(GetTransform());
    if (rect == nullptr) {
        return;
    }
    m_bLarge = !m_bLarge;
    // Enlarged, it stands in the middle of the screen; shrunk, back in its corner as laid out.
    rect->SetAnchorMin(m_bLarge ? glm::vec2(0.5f) : m_SmallAnchor);
    rect->SetAnchorMax(m_bLarge ? glm::vec2(0.5f) : m_SmallAnchor);
    rect->SetPivot(m_bLarge ? glm::vec2(0.5f) : m_SmallPivot);
    rect->SetAnchoredPosition(m_bLarge ? glm::vec2(0.0f) : m_SmallPosition);
    rect->SetLocalScale(glm::vec3(m_bLarge ? LargeScale : 1.0f));
}

glm::vec2 UIRingMap::MapPoint(float worldX, float worldZ) const {
    const glm::vec2 span = glm::max(m_Max - m_Min, glm::vec2(1e-3f));
    const engine::Rect box = area != nullptr ? area->GetRect() : engine::Rect{};
    // One scale for both axes keeps the ring square; the camera looks along +z, so +z is up on the map too.
    const float side = std::min(box.Width, box.Height) - 2.0f * m_Cell;
    const float scale = side / std::max(span.x, span.y);
    const glm::vec2 centre = (m_Min + m_Max) * 0.5f;
    return {(worldX - centre.x) * scale, (worldZ - centre.y) * scale};
}

void UIRingMap::BuildNodes() {
    const GridMap* board = GridMap::Instance();
    if (board == nullptr || area == nullptr || board->NodeCount() == 0) {
        return;
    }
    m_Min = glm::vec2(1e9f);
    m_Max = glm::vec2(-1e9f);
    for (int id = 0; id < board->NodeCount(); ++id) {
        if (const GridMapNode* node = board->GetNode(id)) {
            m_Min = glm::min(m_Min, glm::vec2(node->X, node->Y));
            m_Max = glm::max(m_Max, glm::vec2(node->X, node->Y));
        }
    }
    // A ring of n nodes has about n / 4 on a side; each square takes most of its cell.
    const engine::Rect box = area->GetRect();
    m_Cell = std::min(box.Width, box.Height) / (static_cast<float>(board->NodeCount()) / 4.0f + 2.0f);
    for (int id = 0; id < board->NodeCount(); ++id) {
        const GridMapNode* node = board->GetNode(id);
        if (node == nullptr) {
            continue;
        }
        const glm::vec2 at = MapPoint(node->X, node->Y);
        engine::Image* rim = MakeSquare("OwnRim", at, m_Cell * 0.98f, kGold);
        rim->GetGameObject()->SetActive(false);
        m_OwnRims[id] = rim;
        m_Nodes[id] = MakeSquare("Node", at, m_Cell * 0.72f, node->Type == ptm::Build ? kFreeHouse : kOtherNode);
    }
    m_bBuilt = true;
    m_HousesSeen = ~0ULL;
}

void UIRingMap::PaintHouses() {
    const HouseOwners* houses = HouseOwners::Instance();
    const GridMap* board = GridMap::Instance();
    if (houses == nullptr || board == nullptr) {
        return;
    }
    m_HousesSeen = houses->Version();
    const PlayerData* player = PlayerData::Instance();
    for (const auto& [id, square] : m_Nodes) {
        const GridMapNode* node = board->GetNode(id);
        const HouseOwners::Owner* owner = houses->OwnerOf(id);
        square->SetColor(owner != nullptr ? PawnLook::ColorOf(owner->DBID)
                                          : (node != nullptr && node->Type == ptm::Build ? kFreeHouse : kOtherNode));
        const bool bMine = owner != nullptr && player != nullptr && owner->DBID == player->EntityDBID;
        m_OwnRims[id]->GetGameObject()->SetActive(bMine);
    }
}

void UIRingMap::PlacePawns() {
    std::vector<const PawnEntity*> pawns;
    const PawnEntity* local = nullptr;
    if (GameEntry::Entity != nullptr) {
        for (framework::Entity* entity : GameEntry::Entity->GetAllLoadedEntities()) {
            const auto* pawn = entity != nullptr ? dynamic_cast<const PawnEntity*>(entity->Logic()) : nullptr;
            if (pawn == nullptr || !pawn->Available()) {
                continue;
            }
            if (pawn->IsPlayer()) {
                local = pawn;
            } else {
                pawns.push_back(pawn);
            }
        }
    }
    if (local != nullptr) {
        // Drawn last, over the others on its node.
        pawns.push_back(local);
    }
    while (m_PawnDots.size() < pawns.size()) {
        engine::Image* rim = MakeSquare("PawnRim", {}, m_Cell, kWhite);
        rim->SetSprite(m_DotSprite);
        m_PawnRims.push_back(rim);
        engine::Image* dot = MakeSquare("Pawn", {}, m_Cell, kWhite);
        dot->SetSprite(m_DotSprite);
        m_PawnDots.push_back(dot);
    }
    for (std::size_t i = 0; i < m_PawnDots.size(); ++i) {
        const bool bShown = i < pawns.size();
        m_PawnDots[i]->GetGameObject()->SetActive(bShown);
        m_PawnRims[i]->GetGameObject()->SetActive(bShown && pawns[i] == local);
        if (!bShown) {
            continue;
        }
        const glm::vec3 position = pawns[i]->GetTransform()->Position();
        const glm::vec2 at = MapPoint(position.x, position.z);
        const bool bLocal = pawns[i] == local;
        Place(*m_PawnDots[i], at, m_Cell * (bLocal ? 0.8f : 0.55f));
        m_PawnDots[i]->SetColor(PawnLook::ColorOf(PawnLook::KeyOf(*pawns[i])));
        Place(*m_PawnRims[i], at, m_Cell * 1.05f);
    }
    if (local != nullptr && !m_PawnDots.empty()) {
        const std::size_t last = pawns.size() - 1;
        m_PawnRims[last]->GetTransform()->SetAsLastSibling();
        m_PawnDots[last]->GetTransform()->SetAsLastSibling();
    }
}

engine::Image* UIRingMap::MakeSquare(const char* name, const glm::vec2& at, float size, const engine::Color& color) {
    engine::GameObject* object = engine::GameObject::CreateUI(name, area->GetTransform());
    auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
    rect->SetAnchorMin(glm::vec2(0.5f));
    rect->SetAnchorMax(glm::vec2(0.5f));
    rect->SetPivot(glm::vec2(0.5f));
    auto* image = object->AddComponent<engine::Image>();
    image->SetRaycastTarget(false);
    image->SetColor(color);
    Place(*image, at, size);
    return image;
}

} // namespace rb
