/*
 * Stacks short-lived text lines cloned from a hidden template. Show first lifts the lines still
 * listed, then adds a clone and starts its fade; when the fade completes, the clone is destroyed
 * and dropped from itemList. The row height is read from the template one frame after Start, and
 * until then lines are spaced by LineGap alone.
 */
#include "ui/UIRedAlert.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

namespace rb {

void UIRedAlert::Start() {
    itemList.clear();
    // The template has its laid-out size only after the first frame.
    RunNextFrame([this] {
        if (textTemplate == nullptr) {
            return;
        }
        if (auto* rect = textTemplate->GetRectTransform()) {
            itemHeight = rect->GetRect().Height;
        }
        textTemplate->SetActive(false);
    });
}

void UIRedAlert::Show(const std::string& text) {
    MoveUp();
    if (textTemplate == nullptr) {
        return;
    }
    textTemplate->SetActive(true);
    engine::GameObject* line = engine::Object::Instantiate(textTemplate, GetTransform());
    textTemplate->SetActive(false);
    if (line == nullptr) {
        return;
    }
    itemList.emplace_back(line);
    engine::Ref<engine::GameObject> lineRef(line);
    auto* label = line->GetComponentInChildren<engine::Text>(true);
    // The list entry is found by reference, not by index, since older lines leaving the list shift
    // the positions.
    auto finish = [this, lineRef] {
        if (engine::GameObject* done = lineRef.Get()) {
            engine::Object::Destroy(done);
        }
        std::erase_if(itemList, [&](const engine::Ref<engine::GameObject>& item) { return item == lineRef; });
    };
    if (label == nullptr) {
        finish();
        return;
    }
    label->SetText(text);
    // InCubic keeps the line readable at first: after 2.5 of 5 seconds only 1/8 of the fade is
    // done.
    engine::Tweens::Fade(label, 0.0f, colorDuration).SetEase(engine::Ease::InCubic).OnComplete(finish);
}

void UIRedAlert::MoveUp() {
    // Walking backwards lets a vanished line be erased without skipping another one.
    for (int i = static_cast<int>(itemList.size()) - 1; i >= 0; --i) {
        engine::GameObject* line = itemList[static_cast<size_t>(i)].Get();
        if (line == nullptr) {
            itemList.erase(itemList.begin() + i);
            continue;
        }
        engine::Transform* transform = line->GetTransform();
        glm::vec3 position = transform->Position();
        position.y += itemHeight + LineGap;
        transform->SetPosition(position);
    }
}

} // namespace rb
