#include "world/PawnFan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "world/PawnEntity.h"

namespace rb {

std::vector<glm::vec2> PawnFan::Offsets(int count) {
    if (count <= 1) {
        return std::vector<glm::vec2>(count > 0 ? 1 : 0, glm::vec2(0.0f));
    }
    // Wide enough that two figures (0.72 across) do not touch, within the tile (2 across) for eight.
    const float radius = std::min(0.38f + 0.035f * static_cast<float>(count - 2), 0.62f);
    std::vector<glm::vec2> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The first stands nearest the camera (towards -z), where its name is least covered.
        const float angle =
            -std::numbers::pi_v<float> / 2.0f + 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / count;
        offsets.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return offsets;
}

void PawnFan::Move(PawnEntity& pawn, int from, int to) {
    if (from == to) {
        Spread(to);
        return;
    }
    if (const auto found = s_Standing.find(from); found != s_Standing.end()) {
        std::erase(found->second, &pawn);
        if (found->second.empty()) {
            s_Standing.erase(found);
        }
        Spread(from);
    }
    if (to >= 0) {
        s_Standing[to].push_back(&pawn);
        Spread(to);
    }
}

void PawnFan::Spread(int node) {
    const auto found = s_Standing.find(node);
    if (found == s_Standing.end()) {
        return;
    }
    std::vector<PawnEntity*>& standing = found->second;
    // The local player first, then by their ids, so places do not shuffle as others come and go.
    std::sort(standing.begin(), standing.end(), [](const PawnEntity* a, const PawnEntity* b) {
        if (a->IsPlayer() != b->IsPlayer()) {
            return a->IsPlayer();
        }
        return a->Id() < b->Id();
    });
    const std::vector<glm::vec2> offsets = Offsets(static_cast<int>(standing.size()));
    for (std::size_t i = 0; i < standing.size(); ++i) {
        standing[i]->SetFanSlot(offsets[i], static_cast<int>(i));
    }
}

} // namespace rb
