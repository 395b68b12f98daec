/*
 * Builds a set of item copies and steps them by item height plus spacing as the pointer drags.
 * Init must run first, since it measures both; OnDrag gathers vertical movement in moveDist, then
 * shifts the items, reports each new position through the callback and moves one child of content
 * to the opposite end.
 */
#include "ui/InfiniteLoopScroll.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/LinearLayoutGroup.h"
#include "engine/ui/Text.h"
#include "shell/Extend.h"

namespace rb::Utility::UI {

void InfiniteLoopScroll::Init(ItemMoveCallback callback) {
    if (itemTemplate == nullptr || content == nullptr) {
        return;
    }
    Extend::DestroyChilds(content, itemTemplate);
    // Copies take over the template's active state, so it is switched on for the cloning and off
    // again afterwards.
    itemTemplate->SetActive(true);
    items.clear();
    for (int i = 0; i < spawnCount; ++i) {
        engine::GameObject* item = engine::Object::Instantiate(itemTemplate, content);
        if (item == nullptr) {
            continue;
        }
        item->SetName(std::to_string(i));
        if (auto* text = item->GetComponent<engine::Text>()) {
            text->SetText(std::to_string(i));
        }
        items.emplace_back(item);
    }
    itemTemplate->SetActive(false);
    // Counts the copies really made, which can be fewer than spawnCount.
    maxIndex = static_cast<int>(items.size());
    if (auto* rect = itemTemplate->GetRectTransform()) {
        itemHeight = rect->SizeDelta().y;
    }
    auto* layout = content->GetComponent<engine::LinearLayoutGroup>();
    contSpace = layout != nullptr ? layout->Spacing() : 0.0f;
    onItemMove = std::move(callback);
    moveDist = 0.0f;
}

void InfiniteLoopScroll::OnBeginDrag(const engine::PointerEventData&) {}

void InfiniteLoopScroll::OnDrag(const engine::PointerEventData& data) {
    const float step = itemHeight + contSpace;
    // The event that reaches the threshold only gathers; the next one steps. With height 100 and
    // spacing 10 the step is 110: deltas of 60 and 60 gather 120, and a third event moves the
    // items by 110 and resets moveDist to 0.
    if (std::abs(moveDist) < step) {
        moveDist += data.Delta.y;
        return;
    }
    const float offset = moveDist > 0.0f ? step : -step;
    for (const auto& ref : items) {
        engine::GameObject* item = ref.Get();
        if (item == nullptr) {
            continue;
        }
        engine::Transform* transform = item->GetTransform();
        glm::vec3 position = transform->Position();
        position.y += offset;
        transform->SetPosition(position);
        if (onItemMove) {
            onItemMove(item, position);
        }
    }
    if (content == nullptr || content->ChildCount() == 0) {
        return;
    }
    if (moveDist > itemHeight) {
        moveDist = 0.0f;
        content->GetChild(0)->SetSiblingIndex(maxIndex);
        ++maxIndex;
    } else if (moveDist < -itemHeight) {
        moveDist = 0.0f;
        content->GetChild(content->ChildCount() - 1)->SetSiblingIndex(0);
    }
}

// moveDist is kept, so leftover distance counts toward the next drag.
void InfiniteLoopScroll::OnEndDrag(const engine::PointerEventData&) {}

} // namespace rb::Utility::UI
