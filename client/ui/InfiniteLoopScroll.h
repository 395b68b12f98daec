#pragma once

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace rb::engine {
class GameObject;
class Transform;
} // namespace rb::engine

namespace rb::Utility::UI {

// An endless looping list: a fixed number of items that step along as the player drags and wrap round
// from one end to the other.
class InfiniteLoopScroll : public engine::Behaviour,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
public:
    using ItemMoveCallback = std::function<void(engine::GameObject* item, const glm::vec3& position)>;

    // Set in the scene: the template item (a text element on itself) and the parent of the items, which
    // carries a horizontal or vertical layout group.
    engine::GameObject* itemTemplate = nullptr;
    int spawnCount = 10;
    engine::Transform* content = nullptr;

    std::vector<engine::Ref<engine::GameObject>> items;
    float itemHeight = 0.0f;
    float contSpace = 0.0f;
    // Drag distance gathered since the last step.
    float moveDist = 0.0f;
    // Next sibling index for an item moved to the end.
    int maxIndex = 0;
    ItemMoveCallback onItemMove;

    void Init(ItemMoveCallback callback);

    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
};

} // namespace rb::Utility::UI
