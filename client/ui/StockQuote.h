#pragma once

#include <initializer_list>

#include "engine/Maths.h"
#include "engine/ui/Text.h"

namespace rb::StockQuote {

// Price labels above their reference are red, the others green (the market's colours, not a warning).
inline const engine::Color RiseColor{1.0f, 0.0f, 0.0f, 1.0f};
inline const engine::Color FallColor{0.0f, 1.0f, 0.0f, 1.0f};

// The change of `price` against `reference` as a fraction of it. A reference of 0 (a stock never priced, a
// holding given away) has no relative change: it counts as 0 rather than an infinite or undefined rise.
inline float Rise(float price, float reference) {
    return reference == 0.0f ? 0.0f : (price - reference) / reference;
}

// Colours the labels there are with the rise colour or the fall colour.
inline void Paint(bool risen, std::initializer_list<engine::Text*> labels) {
    for (engine::Text* label : labels) {
        if (label != nullptr) {
            label->SetColor(risen ? RiseColor : FallColor);
        }
    }
}

} // namespace rb::StockQuote
