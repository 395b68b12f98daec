#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/Behaviour.h"
#include "engine/ui/PointerEvents.h"

namespace rb::engine {
class RectTransform;
} // namespace rb::engine

namespace rb {

// A panel the player drags; it never leaves the screen.
class UIDragPanel : public engine::Behaviour,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    // Scene setting: the pivot goes to the lower-left corner when created.
    bool zeroPivot = false;
    engine::RectTransform* rectTran = nullptr;
    glm::vec2 panelSize{0.0f};
    std::function<void(const glm::vec2&)> dragEndCallback;

    void Awake() override;
    // Replaces an earlier callback; an absent one is ignored.
    void AddDragEndCallback(std::function<void(const glm::vec2&)> callback);

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
};

} // namespace rb
