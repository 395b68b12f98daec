#pragma once

#include <functional>
#include <string>

#include "ads/AdListener.h"
#include "engine/Behaviour.h"

namespace rb {

// The game scene's one link to the advertising service: rewarded and plain videos and the banner. A rewarded
// video that ends watched or skipped runs the installed callback (the HUD's reward request).
class MonetizatioUtility : public engine::Behaviour, public ads::AdListener {
public:
    // Deployment settings (RINGBOARD_ + name) and the placement defaults.
    static constexpr const char* GameIdSetting = "AD_GAME_ID";
    static constexpr const char* RewardedPlacementSetting = "AD_REWARDED_PLACEMENT";
    static constexpr const char* BannerPlacementSetting = "AD_BANNER_PLACEMENT";
    static constexpr const char* VideoPlacementSetting = "AD_VIDEO_PLACEMENT";
    // Seconds between two looks for a ready banner.
    static constexpr float BannerCheckSeconds = 0.5f;

    // The single instance, or null while no scene carries one.
    static MonetizatioUtility* Instance() { return instance; }

    // Set per deployment; advertising stays off without one.
    std::string gameID;
    std::string rewardedPlacementId = "rewardedVideo";
    std::string bannerPlacementId = "banner";
    std::string placementId = "video";
    std::function<void()> onAdFinished;

    // False, and nothing shown, when no rewarded video is ready.
    bool ShowRewardedVideo();
    void ShowVideo();
    // Shows the banner as soon as its placement is ready, looking every half second until then.
    void ShowBanner();
    void HideBanner();
    void SetRewardVideoCallback(std::function<void()> finishedCallback);

    // Takes the ids from the deployment settings.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnPlacementReady(const std::string& placementId) override;
    void OnAdError(const std::string& message) override;
    void OnAdStarted(const std::string& placementId) override;
    void OnAdFinished(const std::string& placementId, ads::AdResult result) override;

private:
    inline static MonetizatioUtility* instance = nullptr;
};

} // namespace rb
