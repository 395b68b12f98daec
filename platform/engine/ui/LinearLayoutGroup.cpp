/*
 * Lays out rows and columns with the same code by addressing vector components through an axis
 * index. ChildSizes decides each child's size without touching it, BlockSize sums those sizes into
 * the block to align, and Place walks a cursor through the block and puts each child down. The
 * base class supplies the padded area, the alignment and the final positioning.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

namespace rb::engine {

std::vector<glm::vec2> LinearLayoutGroup::ChildSizes(const RectTransform& self,
                                                     const std::vector<RectTransform*>& children) const {
    // Component 0 of a glm vector is x and 1 is y, so `along` selects the running direction and
    // `across` the other.
    const int along = m_bVertical ? 1 : 0;
    const int across = 1 - along;
    const Rect area = ContentArea(self);
    const bool controlAlong = m_bVertical ? bChildControlHeight : bChildControlWidth;
    const bool expandAlong = m_bVertical ? bChildForceExpandHeight : bChildForceExpandWidth;
    const bool controlAcross = m_bVertical ? bChildControlWidth : bChildControlHeight;
    const float count = static_cast<float>(children.size());
    // The gaps come off first, then the rest is divided: a length of 320 with three children and a
    // spacing of 10 gives (320 - 20) / 3 = 100 each.
    const float shared = (area.Size()[along] - m_Spacing * (count - 1.0f)) / count;
    std::vector<glm::vec2> sizes;
    for (const RectTransform* child : children) {
        glm::vec2 size = child->Size();
        if (controlAlong) {
            // The clamp matters when the gaps alone exceed the area and the share turns negative.
            // Force-expand has an effect only here, so without control of this axis it changes
            // nothing.
            size[along] = expandAlong ? std::max(0.0f, shared) : PreferredSizeOf(*child)[along];
        }
        if (controlAcross) {
            size[across] = area.Size()[across];
        }
        sizes.push_back(size);
    }
    return sizes;
}

glm::vec2 LinearLayoutGroup::BlockSize(const RectTransform& self, const std::vector<RectTransform*>& children) const {
    const int along = m_bVertical ? 1 : 0;
    const int across = 1 - along;
    glm::vec2 block{0.0f};
    for (const glm::vec2& size : ChildSizes(self, children)) {
        block[along] += size[along];
        block[across] = std::max(block[across], size[across]);
    }
    // Requires at least one child, because the unsigned size minus one would wrap on an empty
    // list; Place and PreferredSize both check before calling. Heights of 20, 30 and 40 with a
    // spacing of 5 make 90 + 10 = 100.
    block[along] += m_Spacing * static_cast<float>(children.size() - 1);
    return block;
}

void LinearLayoutGroup::AppendSettings(std::vector<float>& out) const {
    // A new setting that affects placement has to be added here, or changing it will not trigger a
    // rebuild. The direction is left out because it has no setter.
    out.insert(out.end(), {m_Spacing, float(bChildControlWidth), float(bChildControlHeight),
                           float(bChildForceExpandWidth), float(bChildForceExpandHeight)});
}

void LinearLayoutGroup::Place(RectTransform& self, const std::vector<RectTransform*>& children) {
    if (children.empty()) {
        return;
    }
    const Rect area = ContentArea(self);
    // All sizes are settled before the first child is changed, so placing one cannot influence the
    // size of the next.
    const std::vector<glm::vec2> sizes = ChildSizes(self, children);
    const glm::vec2 block = BlockSize(self, children);
    const glm::vec2 origin = BlockOrigin(area, block);
    // Across the axis each child is aligned on its own within the whole area, so in a centred
    // column a narrow child is centred too, not flush with the widest.
    const glm::vec2 fraction = Text::AlignmentFraction(m_ChildAlignment);
    // Rows run left to right, columns top down.
    float cursor = m_bVertical ? origin.y + block.y : origin.x;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const glm::vec2 size = sizes[i];
        glm::vec2 low;
        if (m_bVertical) {
            // A rectangle is given by its lower corner, so the height comes off before placing and
            // the gap after. With the block's bottom at 0, heights 60 and 30 and a spacing of 10,
            // the cursor starts at 100 and the children land at 40 and 0.
            cursor -= size.y;
            low = {area.X + (area.Width - size.x) * fraction.x, cursor};
            cursor -= m_Spacing;
        } else {
            low = {cursor, area.Y + (area.Height - size.y) * fraction.y};
            cursor += size.x + m_Spacing;
        }
        PlaceChild(*children[i], {low.x, low.y, size.x, size.y});
    }
}

} // namespace rb::engine
