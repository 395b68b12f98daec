#pragma once

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "engine/Ref.h"

namespace rb::engine {
class GameObject;
class Renderer;
} // namespace rb::engine

namespace rb {

class PawnEntity;

// Tells the figures on the board apart: the parts listed take a colour of the player's own (the same on
// every client, from the player's database id, which also colours the player's houses), and the marker shows
// over the local player's pawn only.
class PawnLook : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Renderer>> tinted;
    engine::Ref<engine::GameObject> localMarker;

    // The colour of a player's id.
    static engine::Color ColorOf(std::uint64_t id);
    // The id a pawn is coloured by: its player's database id (its stock id), which also colours the player's
    // houses; without one its server id, and without that (a stand-alone test pawn) its local id.
    static std::uint64_t KeyOf(const PawnEntity& pawn);

    // After the pawn was shown or its id changed (a kept figure is shown again for another player).
    void LateUpdate() override;

private:
    std::uint64_t m_Shown = 0;
    bool m_bShownLocal = false;
    bool m_bApplied = false;
};

} // namespace rb
