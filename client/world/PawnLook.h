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

// Tells the figures on the board apart: the parts listed take a colour of the player's own (the same on
// every client, from the server's entity id), and the marker shows over the local player's pawn only.
class PawnLook : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Renderer>> tinted;
    engine::Ref<engine::GameObject> localMarker;

    // The colour of a server entity id.
    static engine::Color ColorOf(std::uint64_t serverId);

    // After the pawn was shown or its id changed (a kept figure is shown again for another player).
    void LateUpdate() override;

private:
    std::uint64_t m_Shown = 0;
    bool m_bShownLocal = false;
    bool m_bApplied = false;
};

} // namespace rb
