#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "ads/AdService.h"
#include "ads/MonetizatioUtility.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "login/PlayerData.h"
#include "sdl/FrontEnd.h"
#include "shell/DeploymentSettings.h"
#include "ui/UIGame.h"

namespace rb::test {
namespace {

// A player who starts with too little to throw watches rewarded videos (the stand-in service, headless: each
// ends watched at once) and the server pays for each until the day's limit.
class AdRewardE2E : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ads::AdService::Reset();
        ads::AdService::Configure({0.0f, 5.0f, true});
        DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, "1000001");
        server::ServerSettings settings = Settings();
        settings.StartMoney = 50;
        StartServer(settings);
    }
    void TearDown() override {
        GameFixture::TearDown();
        ads::AdService::Reset();
    }

    static float Money() { return PlayerData::Instance()->Propertys.Money; }
};

TEST_F(AdRewardE2E, ABrokePlayerWatchesAdsForMoneyUntilTheDailyLimit) {
    ASSERT_NO_FATAL_FAILURE(EnterGamePastRentBox("ad-watcher", "看广告"));

    // Too little to throw: the die offers an advertisement, and its OK plays one.
    UIGame::Instance()->diceBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("资金不足,是否通过查看广告获得？"); }));
    PressOk();
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得500资金"); }));
    ASSERT_TRUE(RunUntil([] { return Money() == 550.0f; }));
    PressOk();

    // The add-money button plays one each time; the server pays six a day.
    for (int ad = 2; ad <= 6; ++ad) {
        UIGame::Instance()->addMoneyBtn->Press();
        ASSERT_TRUE(RunUntil([] { return BoxSays("获得500资金"); })) << "ad " << ad;
        PressOk();
    }
    ASSERT_TRUE(RunUntil([] { return PlayerData::Instance()->Propertys.AdRewardTimes == 6; }));
    UIGame::Instance()->addMoneyBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("今日奖励已到上限"); }));
    EXPECT_EQ(Money(), 3050.0f);
    PressOk();

    // With a screen, a video plays for its length with the banner below; a person can look at both. Drawing
    // every frame slows the frames; only this part needs it.
    OpenFrontEnd();
    ads::AdService::Configure({0.0f, 5.0f, false});
    MonetizatioUtility::Instance()->ShowBanner();
    UIGame::Instance()->addMoneyBtn->Press();
    engine::Engine::RunFor(1.0);
    EXPECT_TRUE(ads::AdService::ShownBanner());
    EXPECT_TRUE(m_FrontEnd->SaveScreenshot(std::string(RB_E2E_OUTPUT) + "/ad-video.png"));
    ASSERT_TRUE(RunUntil([] { return BoxSays("今日奖励已到上限"); }, 20.0));
}

} // namespace
} // namespace rb::test
