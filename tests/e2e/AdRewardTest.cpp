#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "LoginFixture.h"
#include "ads/AdService.h"
#include "ads/MonetizatioUtility.h"
#include "board/PlayerEntity.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "sdl/FrontEnd.h"
#include "shell/DeploymentSettings.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "world/WorldComponents.h"

namespace rb::test {
namespace {

// A player who starts with too little to throw watches rewarded videos (the stand-in service, headless: each
// ends watched at once) and the server pays for each until the day's limit.
class AdRewardE2E : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        RegisterWorldComponents();
        ads::AdService::Reset();
        ads::AdService::Configure({0.0f, 5.0f, true});
        DeploymentSettings::Set(MonetizatioUtility::GameIdSetting, "1000001");
        server::ServerSettings settings = Settings();
        settings.StartMoney = 50;
        StartServer(settings);
    }
    // Drawing every frame slows the frames; only the part a person looks at needs it.
    void OpenFrontEnd() {
        sdl::FrontEnd::Options options;
        options.bHeadless = std::getenv("DISPLAY") == nullptr;
        options.bAudio = false;
        m_FrontEnd = std::make_unique<sdl::FrontEnd>(options);
        ASSERT_TRUE(m_FrontEnd->Open());
    }
    void TearDown() override {
        LoginFixture::TearDown();
        m_FrontEnd.reset();
        ads::AdService::Reset();
    }

    static UIMsgBox* Box() { return MessageBox::Instance() != nullptr ? MessageBox::Instance()->msgBox : nullptr; }
    static bool BoxSays(const std::string& text) {
        return Box() != nullptr && Box()->IsShow() && Box()->content->GetText() == text;
    }
    static float Money() { return PlayerData::Instance()->Propertys.Money; }

    std::unique_ptr<sdl::FrontEnd> m_FrontEnd;
};

TEST_F(AdRewardE2E, ABrokePlayerWatchesAdsForMoneyUntilTheDailyLimit) {
    engine::Application::SetDeviceUniqueIdentifier("ad-watcher");
    StartClient();
    ASSERT_TRUE(RunUntil([] { return PanelShown(); }, 20.0));
    EnterName("看广告");
    ASSERT_TRUE(
        RunUntil([] { return PlayerData::Instance()->Entity != nullptr && UIGame::Instance() != nullptr; }, 20.0));
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得房租收入0"); }));
    Box()->okBtn->Press();

    // Too little to throw: the die offers an advertisement, and its OK plays one.
    UIGame::Instance()->diceBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("资金不足,是否通过查看广告获得？"); }));
    Box()->okBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("获得500资金"); }));
    ASSERT_TRUE(RunUntil([] { return Money() == 550.0f; }));
    Box()->okBtn->Press();

    // The add-money button plays one each time; the server pays six a day.
    for (int ad = 2; ad <= 6; ++ad) {
        UIGame::Instance()->addMoneyBtn->Press();
        ASSERT_TRUE(RunUntil([] { return BoxSays("获得500资金"); })) << "ad " << ad;
        Box()->okBtn->Press();
    }
    ASSERT_TRUE(RunUntil([] { return PlayerData::Instance()->Propertys.AdRewardTimes == 6; }));
    UIGame::Instance()->addMoneyBtn->Press();
    ASSERT_TRUE(RunUntil([] { return BoxSays("今日奖励已到上限"); }));
    EXPECT_EQ(Money(), 3050.0f);
    Box()->okBtn->Press();

    // With a screen, a video plays for its length with the banner below; a person can look at both.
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
