/*
 * Connects a scene to AdService. Awake reads the ids, Start registers the listener and initializes
 * the service with them, then the show methods send requests out and results come back through the
 * listener methods. A rewarded video's end reaches the game only through onAdFinished, so install
 * that callback before showing one.
 */
#include "ads/MonetizatioUtility.h"

#include "ads/AdService.h"
#include "engine/Log.h"
#include "shell/DeploymentSettings.h"

namespace rb {

void MonetizatioUtility::Awake() {
    instance = this;
    gameID = DeploymentSettings::Get(GameIdSetting, "");
    // Passing the current value as the fallback keeps the placement id when the setting is absent.
    rewardedPlacementId = DeploymentSettings::Get(RewardedPlacementSetting, rewardedPlacementId);
    bannerPlacementId = DeploymentSettings::Get(BannerPlacementSetting, bannerPlacementId);
    placementId = DeploymentSettings::Get(VideoPlacementSetting, placementId);
}

void MonetizatioUtility::Start() {
    // Listening starts before Initialize, so callbacks raised during initialization are not
    // missed.
    ads::AdService::AddListener(this);
    ads::AdService::Initialize(gameID, false);
    ads::AdService::SetBannerPosition(ads::BannerPosition::BottomCenter);
}

void MonetizatioUtility::OnDestroy() {
    ads::AdService::RemoveListener(this);
    // A newer instance may have taken over in its Awake; its pointer must survive this one's
    // destruction.
    if (instance == this) {
        instance = nullptr;
    }
}

bool MonetizatioUtility::ShowRewardedVideo() {
    if (!ads::AdService::IsReady(rewardedPlacementId)) {
        return false;
    }
    ads::AdService::Show(rewardedPlacementId);
    return true;
}

void MonetizatioUtility::ShowVideo() {
    ads::AdService::Show(placementId);
}

void MonetizatioUtility::ShowBanner() {
    // Drops a look already repeating, so a second call does not leave two running.
    CancelInvoke("ShowBanner");
    InvokeRepeating("ShowBanner", 0.0f, BannerCheckSeconds, [this] {
        if (ads::AdService::IsReady(bannerPlacementId)) {
            ads::AdService::ShowBanner(bannerPlacementId);
            CancelInvoke("ShowBanner");
        }
    });
}

void MonetizatioUtility::HideBanner() {
    ads::AdService::HideBanner();
}

void MonetizatioUtility::SetRewardVideoCallback(std::function<void()> finishedCallback) {
    onAdFinished = std::move(finishedCallback);
}

void MonetizatioUtility::OnPlacementReady(const std::string&) {}

void MonetizatioUtility::OnAdError(const std::string& message) {
    engine::Log::Error(message);
}

void MonetizatioUtility::OnAdStarted(const std::string&) {}

void MonetizatioUtility::OnAdFinished(const std::string& finishedPlacementId, ads::AdResult result) {
    if (finishedPlacementId != rewardedPlacementId) {
        engine::Log::Error(finishedPlacementId);
        return;
    }
    // A skipped rewarded video counts as watched.
    if ((result == ads::AdResult::Skipped || result == ads::AdResult::Finished) && onAdFinished) {
        // The callback stays installed and runs again for the next rewarded video.
        onAdFinished();
    }
}

} // namespace rb
