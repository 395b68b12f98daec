#pragma once

#include <optional>
#include <string>

#include "ads/AdListener.h"

namespace rb::ads {

// Our stand-in for an advertising service's client library. Placements become ready a set time after
// initialisation. A shown video plays as a screen of its own in the window (a countdown the player may skip),
// or ends at once as watched where nobody can see it (headless).
class AdService {
public:
    struct Options {
        // Seconds after initialisation until every placement is ready.
        float ReadySeconds = 1.0f;
        // Length of a video in the window.
        float VideoSeconds = 5.0f;
        // No screen: a shown video is reported finished at once.
        bool bInstant = false;
    };
    static void Configure(const Options& options);
    static const Options& GetOptions();

    static void AddListener(AdListener* listener);
    static void RemoveListener(AdListener* listener);

    static void Initialize(const std::string& gameId, bool testMode);
    static bool IsInitialized();
    static bool IsTestMode();

    // The first time a placement is seen ready, listeners hear of it.
    static bool IsReady(const std::string& placementId);
    // Starts the placement's video; one that is not ready fails with an error.
    static void Show(const std::string& placementId);

    static void SetBannerPosition(BannerPosition position);
    static BannerPosition GetBannerPosition();
    // Shows the banner of that placement until hidden; a placement that is not ready reports an error.
    static void ShowBanner(const std::string& placementId);
    static void HideBanner();
    // The placement of the banner on screen, if any.
    static std::optional<std::string> ShownBanner();

    // The end of a video started by Show (the video screen calls it).
    static void Finish(const std::string& placementId, AdResult result);
    // Back to the state before initialisation, listeners and options included.
    static void Reset();
};

} // namespace rb::ads
