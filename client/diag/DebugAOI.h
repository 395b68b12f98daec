#pragma once

#include "engine/Behaviour.h"
#include "engine/Maths.h"
#include "engine/Ref.h"
#include "net/EventHelper.h"

namespace ptm {
class DebugAOIResp;
}

namespace rb::engine {
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb {

// Draws the server's area-of-interest grid on request: key A asks for it, key B sends the debug command
// "PlayerTower". The space is a yellow rectangle, each cell a green square.
class DebugAOI : public engine::Behaviour {
public:
    // The name of the rectangle template among the built-in resources.
    static constexpr const char* RangeTemplateName = "AOIRange";

    EventHelper eventHelper;
    // Not live: each rectangle is a clone of it.
    engine::GameObject* rangeTemplate = nullptr;
    engine::Ref<engine::Transform> debugRoot;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnDebugAOIResp(const ptm::DebugAOIResp& resp);

private:
    void DrawRect(float width, float height, float x, float y, const engine::Color& color);
};

} // namespace rb
