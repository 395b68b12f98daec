#include "engine/ui/Text.h"

namespace rb::engine {

glm::vec2 Text::AlignmentFraction(TextAlignment alignment) {
    const int index = static_cast<int>(alignment);
    const int column = index % 3;
    const int row = index / 3;
    return {column * 0.5f, 1.0f - row * 0.5f};
}

} // namespace rb::engine
