#pragma once

#include <string>

namespace rb::ads {

// How a shown video ended.
enum class AdResult { Failed, Skipped, Finished };

enum class BannerPosition { TopCenter, BottomCenter };

// What the advertising service tells its listeners, always on the main thread.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnPlacementReady(const std::string& placementId) = 0;
    virtual void OnAdError(const std::string& message) = 0;
    virtual void OnAdStarted(const std::string& placementId) = 0;
    virtual void OnAdFinished(const std::string& placementId, AdResult result) = 0;
};

} // namespace rb::ads
