#pragma once

#include "engine/input/GuiBehaviour.h"

namespace rb::ads {

// The banner while the service shows one: a strip at the top or bottom centre of the screen.
class AdBannerView : public engine::GuiBehaviour {
public:
    void OnGUI() override;
};

} // namespace rb::ads
