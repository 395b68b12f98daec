#pragma once

#include <string>

#include "ads/AdListener.h"
#include "engine/input/GuiBehaviour.h"

namespace rb::ads {

// A playing video: covers the screen, counts down on real time and offers a skip button; reports its end to
// the service once, then goes. Gone before its end (its scene unloaded), it reports a failure.
class AdVideoScreen : public engine::GuiBehaviour {
public:
    std::string PlacementId;
    float Remaining = 0.0f;

    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    void End(AdResult result);
    bool m_bEnded = false;
};

} // namespace rb::ads
