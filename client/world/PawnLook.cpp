#include "world/PawnLook.h"

#include <array>

#include "engine/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"

namespace rb {

engine::Color PawnLook::ColorOf(std::uint64_t id) {
    // Far apart in hue and all bright, so neighbours on a node never look alike and none is lost on the tiles.
    static const std::array<engine::Color, 8> kPalette = {{
        {0.90f, 0.22f, 0.20f, 1.0f},
        {0.20f, 0.45f, 0.95f, 1.0f},
        {0.15f, 0.75f, 0.35f, 1.0f},
        {0.98f, 0.58f, 0.10f, 1.0f},
        {0.62f, 0.30f, 0.85f, 1.0f},
        {0.10f, 0.78f, 0.80f, 1.0f},
        {0.95f, 0.40f, 0.70f, 1.0f},
        {0.50f, 0.35f, 0.20f, 1.0f},
    }};
    return kPalette[id % kPalette.size()];
}

std::uint64_t PawnLook::KeyOf(const PawnEntity& pawn) {
    if (pawn.Property != nullptr && pawn.Property->StockID != 0) {
        return pawn.Property->StockID;
    }
    const std::uint64_t serverId = EntityIDMap::GetID(static_cast<std::int32_t>(pawn.Id()));
    return serverId != 0 ? serverId : static_cast<std::uint64_t>(pawn.Id());
}

void PawnLook::LateUpdate() {
    const auto* pawn = GetComponent<PawnEntity>();
    if (pawn == nullptr || !pawn->Available()) {
        return;
    }
    const std::uint64_t key = KeyOf(*pawn);
    const bool bLocal = pawn->IsPlayer();
    if (m_bApplied && key == m_Shown && bLocal == m_bShownLocal) {
        return;
    }
    m_bApplied = true;
    m_Shown = key;
    m_bShownLocal = bLocal;
    const engine::Color color = ColorOf(key);
    for (const engine::Ref<engine::Renderer>& part : tinted) {
        if (part) {
            part->GetMaterial()->SetColor(color);
        }
    }
    if (localMarker) {
        localMarker->SetActive(bLocal);
    }
}

} // namespace rb
