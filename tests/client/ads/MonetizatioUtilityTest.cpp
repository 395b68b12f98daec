/*
 * Exercises MonetizatioUtility together with AdService on engine time that the tests move forward
 * themselves. Tests get a started component from Utility(), advance with RunFrames or RunFor where
 * time matters, and then read m_Rewards, the log or the service's state. Engine, ad service and
 * deployment settings are global, so the fixture resets them before and after each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdService.h"
#include "ads/AdVideoScreen.h"
#include "ads/MonetizatioUtility.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/input/Gui.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "shell/DeploymentSettings.h"

namespace rb::test {
namespace {

class MonetizatioUtilityTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ads::AdService::Reset();
        engine::Screen::SetSize(800, 600);
        // Part of the default setup, so a test that needs another id must overwrite it before it
        // calls Utility().
        DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, "1234567");
    }
    void TearDown() override {
        engine::Engine::Reset();
        ads::AdService::Reset();
        DeploymentSettings::Clear();
    }

    // The scene object, started, with a reward callback that counts.
    MonetizatioUtility& Utility(float readySeconds = 1.0f, bool bInstant = true) {
        // The order matters: the service gets its ready delay and mode before the component
        // exists, and the callback is set before the first frame runs. The 5.0f is the length of a
        // video in seconds, which the video screen test relies on. With bInstant a video ends
        // inside the call that shows it, without a screen.
        ads::AdService::Configure({readySeconds, 5.0f, bInstant});
        auto* utility = engine::GameObject::Create("MonetizatioUtility")->AddComponent<MonetizatioUtility>();
        utility->SetRewardVideoCallback([this] { ++m_Rewards; });
        engine::Engine::RunFrames(1);
        return *utility;
    }

    int m_Rewards = 0;
};

TEST_F(MonetizatioUtilityTest, TakesItsIdsFromTheDeploymentAndRegistersItself) {
    // Set before Utility() creates the component. Only the rewarded placement is overridden, so
    // the banner and video ids checked below are the defaults.
    DeploymentSettings::Set(MonetizatioUtility::RewardedPlacementSetting, "rewardedVideo2");
    MonetizatioUtility& utility = Utility();
    EXPECT_EQ(MonetizatioUtility::Instance(), &utility);
    EXPECT_EQ(utility.gameID, "1234567");
    EXPECT_EQ(utility.rewardedPlacementId, "rewardedVideo2");
    EXPECT_EQ(utility.bannerPlacementId, "banner");
    EXPECT_EQ(utility.placementId, "video");
    EXPECT_TRUE(ads::AdService::IsInitialized());
    EXPECT_FALSE(ads::AdService::IsTestMode());
    EXPECT_EQ(ads::AdService::GetBannerPosition(), ads::BannerPosition::BottomCenter);
    engine::Object::Destroy(utility.GetGameObject());
    // A frame runs before the check, so the test does not ask for Instance() to be cleared at the
    // very moment of Destroy.
    engine::Engine::RunFrames(1);
    EXPECT_EQ(MonetizatioUtility::Instance(), nullptr);
}

TEST_F(MonetizatioUtilityTest, OnlyAWatchedOrSkippedRewardedVideoRunsTheCallback) {
    MonetizatioUtility& utility = Utility();
    engine::LogCapture log;
    struct Case {
        std::string placement;
        ads::AdResult result;
        int rewards;
    };
    const std::vector<Case> cases = {{"rewardedVideo", ads::AdResult::Skipped, 1},
                                     {"rewardedVideo", ads::AdResult::Finished, 1},
                                     {"rewardedVideo", ads::AdResult::Failed, 0},
                                     {"video", ads::AdResult::Finished, 0}};
    for (const Case& c : cases) {
        // Cleared for each case so that the expected count stands alone; otherwise the second row
        // would see 2 instead of 1.
        m_Rewards = 0;
        // The result is fed in directly with no video shown, so the rows test only how a result is
        // handled.
        ads::AdService::Finish(c.placement, c.result);
        EXPECT_EQ(m_Rewards, c.rewards) << c.placement << " " << static_cast<int>(c.result);
    }
    // A plain video grants nothing and names its placement as an error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "video"));
    (void)utility;
}

TEST_F(MonetizatioUtilityTest, NoRewardedVideoBeforeThePlacementIsReady) {
    MonetizatioUtility& utility = Utility(2.0f);
    EXPECT_FALSE(utility.ShowRewardedVideo());
    EXPECT_EQ(m_Rewards, 0);
    // The delay is 2 seconds and only one frame has run so far. 2.1 seconds is past the delay on
    // its own, whatever that frame added.
    engine::Engine::RunFor(2.1);
    EXPECT_TRUE(utility.ShowRewardedVideo());
    // No frame runs between the call and this check: in instant mode the reward has arrived by the
    // time the call returns.
    EXPECT_EQ(m_Rewards, 1);
    // Every later watched video asks again.
    EXPECT_TRUE(utility.ShowRewardedVideo());
    EXPECT_EQ(m_Rewards, 2);
}

TEST_F(MonetizatioUtilityTest, WithoutAGameIdAdvertisingStaysOffAndSaysWhy) {
    DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, "");
    // Capturing starts before the component does, so an error logged during its start is caught as
    // well.
    engine::LogCapture log;
    // A ready delay of 0 rules out waiting as the reason the video is refused.
    MonetizatioUtility& utility = Utility(0.0f);
    EXPECT_FALSE(ads::AdService::IsInitialized());
    EXPECT_FALSE(utility.ShowRewardedVideo());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "advertising is not initialised: no game id is set"));
}

TEST_F(MonetizatioUtilityTest, TheBannerIsLookedForEveryHalfSecondUntilReady) {
    MonetizatioUtility& utility = Utility(1.2f);
    utility.ShowBanner();
    // The banner is ready at 1.2 seconds. Looks at about 0, 0.5 and 1.0 seconds miss, so another
    // is still scheduled at 1.1; the one at about 1.5 finds it, before the check at 1.6, and the
    // repeating stops.
    engine::Engine::RunFor(1.1);
    EXPECT_FALSE(ads::AdService::ShownBanner());
    EXPECT_TRUE(utility.IsInvoking("ShowBanner"));
    engine::Engine::RunFor(0.5);
    EXPECT_EQ(ads::AdService::ShownBanner().value_or(""), "banner");
    EXPECT_FALSE(utility.IsInvoking("ShowBanner"));
    utility.HideBanner();
    EXPECT_FALSE(ads::AdService::ShownBanner());
}

// In the window a video is a screen of its own: it counts down to a watched end, or the player skips it.
TEST_F(MonetizatioUtilityTest, TheVideoScreenEndsWatchedOrSkipped) {
    // Ready at once but not instant, so the video takes its 5 seconds on a screen.
    MonetizatioUtility& utility = Utility(0.0f, false);
    ASSERT_TRUE(utility.ShowRewardedVideo());
    ASSERT_NE(engine::Object::FindObjectOfType<ads::AdVideoScreen>(), nullptr);
    // 4.0 seconds is short of the video's 5, so nothing is paid yet; the next 1.2 bring it to 5.2,
    // past the end, and the screen is gone.
    engine::Engine::RunFor(4.0);
    EXPECT_EQ(m_Rewards, 0);
    engine::Engine::RunFor(1.2);
    EXPECT_EQ(m_Rewards, 1);
    EXPECT_EQ(engine::Object::FindObjectOfType<ads::AdVideoScreen>(), nullptr);

    ASSERT_TRUE(utility.ShowRewardedVideo());
    // Gives the new screen a frame before the click, which lands at 725, 560 in the 800 by 600
    // window from SetUp.
    engine::Engine::RunFrames(1);
    // The skip button sits at the top right; the pointer counts from the bottom left.
    engine::Input::Click({800.0f - 75.0f, 600.0f - 40.0f});
    engine::Engine::RunFrames(3);
    // The count was not cleared after the first video, so 2 means the skipped one paid exactly one
    // more. Only a few frames have run, far fewer than a countdown to the end would take.
    EXPECT_EQ(m_Rewards, 2);
    EXPECT_EQ(engine::Object::FindObjectOfType<ads::AdVideoScreen>(), nullptr);
}

} // namespace
} // namespace rb::test
