#include "engine/ui/Text.h"

#include <array>
#include <string_view>

namespace rb::engine {

namespace {

constexpr std::array<std::string_view, 9> kAlignmentNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight",
};

} // namespace

glm::vec2 Text::AlignmentFraction(TextAlignment alignment) {
    const int index = static_cast<int>(alignment);
    const int column = index % 3;
    const int row = index / 3;
    return {column * 0.5f, 1.0f - row * 0.5f};
}

bool Text::ParseAlignment(const std::string& name, TextAlignment& out) {
    for (std::size_t i = 0; i < kAlignmentNames.size(); ++i) {
        if (kAlignmentNames[i] == name) {
            out = static_cast<TextAlignment>(i);
            return true;
        }
    }
    return false;
}

} // namespace rb::engine
