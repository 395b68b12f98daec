#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "shell/GameEntry.h"
#include "ui/MessageBox.h"
#include "ui/UICasino.h"
#include "ui/UIGame.h"

namespace rb::test {

namespace {

// The casino of the shipped HUD form, opened as the casino node's button opens it.
class UICasinoTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        OpenForm();
        m_Casino = m_Hud->casino;
        ASSERT_NE(m_Casino, nullptr);
        ASSERT_EQ(m_Boxes->casino, m_Casino);
        Money(2500.0f);
        m_Boxes->ShowCasino();
        engine::Engine::Frame();
    }

    static void Money(float money) { PlayerData::Instance()->Propertys.Money = money; }
    void Big() { Click("UICasino/Root/Panel/Big/Button"); }
    void Small() { Click("UICasino/Root/Panel/Small/Button"); }
    // Both stakes as one string, big side first: two presses on big read "2000/0".
    std::string Stakes() const { return m_Casino->count1->GetText() + "/" + m_Casino->count2->GetText(); }
    int Chips() const { return PlayCount("chip.wav"); }
    // Brackets the three-second delay: no bet at 2.9 seconds, a bet by 3.1. It works once per
    // test, because an earlier bet would already be found by the first check. The result is null
    // if nothing was sent.
    std::shared_ptr<ptm::BetReq> StartAndBet() {
        Click("UICasino/Root/Panel/StartButton");
        engine::Engine::RunFor(2.9);
        EXPECT_EQ(LastSent<ptm::BetReq>(), nullptr);
        engine::Engine::RunFor(0.2);
        return LastSent<ptm::BetReq>();
    }

    UICasino* m_Casino = nullptr;
};

TEST_F(UICasinoTest, OpensClearedWithOnlyTheStakesToPress) {
    EXPECT_TRUE(m_Casino->root->ActiveSelf());
    EXPECT_TRUE(m_Casino->canStart);
    EXPECT_EQ(Stakes(), "0/0");
    EXPECT_TRUE(m_Casino->btn1->Interactable());
    EXPECT_TRUE(m_Casino->btn2->Interactable());
    EXPECT_FALSE(m_Casino->startBtn->Interactable());
    EXPECT_FALSE(m_Casino->ani->Enabled());
    EXPECT_FALSE(m_Casino->diceImg->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(m_Casino->resultLab->GetGameObject()->ActiveSelf());
    Click("UICasino/Root/Panel/CloseButton");
    EXPECT_FALSE(m_Casino->root->ActiveSelf());
}

TEST_F(UICasinoTest, ThreePressesWithTwoThousandFiveHundredStopAtTwoThousand) {
    Big();
    Big();
    engine::Engine::RunFor(0.2);
    EXPECT_EQ(Stakes(), "2000/0");
    EXPECT_EQ(Chips(), 2);
    // Each press adds 1000. A third would need 3000 with only 2500 at hand, so it changes nothing
    // and plays no chip sound.
    Big();
    engine::Engine::RunFor(0.2);
    EXPECT_EQ(Stakes(), "2000/0");
    EXPECT_EQ(Chips(), 2);
    EXPECT_TRUE(m_Casino->startBtn->Interactable());
}

TEST_F(UICasinoTest, SwitchingSidesClearsTheOtherStakeAndBetsTheLargerOne) {
    Big();
    Big();
    // Changing sides drops the 2000 on big, and the new side starts from a single press of 1000.
    Small();
    EXPECT_EQ(Stakes(), "0/1000");
    auto bet = StartAndBet();
    ASSERT_NE(bet, nullptr);
    EXPECT_FALSE(bet->isbignum());
    EXPECT_FLOAT_EQ(bet->money(), 1000.0f);
    // Rolling: nothing can be changed any more.
    EXPECT_TRUE(m_Casino->ani->Enabled());
    EXPECT_FALSE(m_Casino->canStart);
    for (engine::Button* button : {m_Casino->btn1, m_Casino->btn2, m_Casino->startBtn}) {
        EXPECT_FALSE(button->Interactable());
    }
}

TEST_F(UICasinoTest, StartingAfterARefusedRaiseBetsNothing) {
    Big();
    // The money falls below one press after the first stake is placed. Pressing small still clears
    // the big stake but cannot add its own 1000, which leaves 0/0.
    Money(500.0f);
    Small();
    EXPECT_EQ(Stakes(), "0/0");
    EXPECT_TRUE(m_Casino->startBtn->Interactable());
    auto bet = StartAndBet();
    ASSERT_NE(bet, nullptr);
    // With both stakes equal at 0, the bet is sent as small.
    EXPECT_FALSE(bet->isbignum());
    EXPECT_FLOAT_EQ(bet->money(), 0.0f);
}

TEST_F(UICasinoTest, TheResultShowsTheFacePlaysItsSoundAndReEnablesItsSide) {
    struct Case {
        int DiceNum;
        bool IsWin;
        bool BigEnabled;
        const char* Sound;
    };
    for (const Case& c : std::vector<Case>{{4, false, true, "fail.wav"},
                                           {3, true, false, "reward.mp3"},
                                           {6, true, true, "reward.mp3"},
                                           {1, false, false, "fail.wav"}}) {
        SCOPED_TRACE(c.DiceNum);
        m_Casino->Show();
        Big();
        Click("UICasino/Root/Panel/StartButton");
        engine::Engine::RunFor(3.1);
        auto resp = std::make_shared<ptm::BetResp>();
        resp->set_dicenum(c.DiceNum);
        resp->set_iswin(c.IsWin);
        // Through the HUD, which relays the answer.
        Fire(ptm::Cmd_BetResp, resp);
        engine::Engine::RunFor(0.2);
        EXPECT_FALSE(m_Casino->ani->Enabled());
        EXPECT_TRUE(m_Casino->diceImg->GetGameObject()->ActiveSelf());
        EXPECT_EQ(m_Casino->diceImg->GetSprite()->GetTexture(), m_Hud->diceNums[c.DiceNum - 1]);
        EXPECT_EQ(m_Casino->btn1->Interactable(), c.BigEnabled);
        EXPECT_EQ(m_Casino->btn2->Interactable(), !c.BigEnabled);
        EXPECT_EQ(Played().back(), std::string("Assets/ProjectRes/Sounds/") + c.Sound);
        ASSERT_NE(m_Casino->resultLab, nullptr);
        EXPECT_TRUE(m_Casino->resultLab->GetGameObject()->ActiveSelf());
        EXPECT_EQ(m_Casino->resultLab->GetText(), GameEntry::GetString(c.IsWin ? "UICasino.Win" : "UICasino.Lose"));
        // The re-enabled side takes no stake before the panel is opened again.
        Big();
        Small();
        EXPECT_EQ(Stakes(), "1000/0");
    }
}

TEST_F(UICasinoTest, AFaceTheDieDoesNotHaveShowsNoFace) {
    Big();
    Click("UICasino/Root/Panel/StartButton");
    ptm::BetResp resp;
    // There is no picture for 9, so the image stays hidden, yet the round still ends and 9 counts
    // towards the big side.
    resp.set_dicenum(9);
    m_Casino->OnBetResp(resp);
    EXPECT_FALSE(m_Casino->diceImg->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(m_Casino->btn1->Interactable());
}

} // namespace

} // namespace rb::test
