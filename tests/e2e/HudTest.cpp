#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "shell/TextFormat.h"
#include "ui/UICasino.h"
#include "ui/UIGame.h"

namespace rb::test {
namespace {

// The client as it ships plays with the mouse through its HUD: the engine's pointer driver presses what the
// player would, the in-process server decides. A front-end draws the frames so the HUD and the casino can be
// looked at (build/dev/tests/e2e/hud.png, casino.png).
class HudE2E : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_LogFile = "hud.log";
        StartServer();
        OpenFrontEnd();
        ASSERT_NO_FATAL_FAILURE(EnterGamePastRentBox("hud-e2e", "骰子手"));
        ASSERT_TRUE(RunUntil(MoneyShown)) << UIGame::Instance()->moneyLab->GetText();
    }

    static engine::GameObject* Hud(const std::string& path) {
        return UIGame::Instance()->GetTransform()->Find(path)->GetGameObject();
    }
    // The label shows the server's last figure for the player's money, counted to the end.
    static bool MoneyShown() {
        return UIGame::Instance()->moneyLab->GetText() == TextFormat::Fixed(PlayerData::Instance()->Propertys.Money, 0);
    }
    // The die shows `steps` next; the press goes through the pointer, and the walk and the stop's answer end.
    void ThrowByMouse(int steps) {
        LoadDie(steps);
        ASSERT_TRUE(engine::PointerDriver::Click(*Hud("DiceButton")));
        EXPECT_TRUE(UIGame::Instance()->diceAni->Enabled());
        PlayerEntity* pawn = Pawn();
        ASSERT_TRUE(RunUntil([&] { return pawn->IsMoving; })) << Lines();
        EXPECT_EQ(UIGame::Instance()->defaultImage->GetSprite()->GetTexture(), UIGame::Instance()->diceNums[steps - 1]);
        ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving && pawn->waitNodeInfo == 0; }, 20.0)) << Lines();
    }
};

TEST_F(HudE2E, TheDieIsThrownWithTheMouseAndTheMoneyEndsAtTheServersFigure) {
    Screenshot("hud.png");
    const int node = static_cast<int>(PlayerData::Instance()->Propertys.GridNode);
    ThrowByMouse(4);
    EXPECT_EQ(static_cast<int>(PlayerData::Instance()->Propertys.GridNode), node + 4);
    // Node 4 fines the player: the money changes on the server and the label counts to it.
    ASSERT_TRUE(RunUntil(BoxShown)) << Lines();
    PressOk();
    ASSERT_TRUE(RunUntil(MoneyShown, 5.0))
        << UIGame::Instance()->moneyLab->GetText() << " for " << PlayerData::Instance()->Propertys.Money << "\n"
        << Lines();
    EXPECT_LT(PlayerData::Instance()->Propertys.Money, 5000.0f);
}

TEST_F(HudE2E, OnTheCasinoNodeABetIsPlacedWithTheMouseAndItsResultShown) {
    ThrowByMouse(2);
    ThrowByMouse(6);
    ASSERT_TRUE(RunUntil([] { return UIFloatButton::Instance()->btnText->GetText() == "赌  场"; })) << Lines();
    ASSERT_TRUE(engine::PointerDriver::Click(*UIFloatButton::Instance()->floatBtn->GetGameObject())) << Lines();
    UICasino* casino = UIGame::Instance()->casino;
    ASSERT_TRUE(RunUntil([&] { return casino->root->ActiveSelf(); })) << Lines();
    ASSERT_TRUE(engine::PointerDriver::Click(*Hud("UICasino/Root/Panel/Big/Button")));
    EXPECT_EQ(casino->count1->GetText(), "1000");
    Screenshot("casino.png");
    const float before = PlayerData::Instance()->Propertys.Money;
    ASSERT_TRUE(engine::PointerDriver::Click(*Hud("UICasino/Root/Panel/StartButton")));
    ASSERT_TRUE(RunUntil([&] { return casino->diceImg->GetGameObject()->ActiveSelf(); }, 10.0)) << Lines();
    EXPECT_FALSE(casino->ani->Enabled());
    EXPECT_NE(casino->diceImg->GetSprite(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return PlayerData::Instance()->Propertys.Money != before; })) << Lines();
    EXPECT_FLOAT_EQ(std::abs(PlayerData::Instance()->Propertys.Money - before), 1000.0f);
    ASSERT_NE(casino->resultLab, nullptr);
    EXPECT_TRUE(casino->resultLab->GetGameObject()->ActiveInHierarchy()) << "the result is told beside the face";
    Screenshot("casino-result.png");
    ASSERT_TRUE(RunUntil(MoneyShown, 5.0)) << UIGame::Instance()->moneyLab->GetText();
}

} // namespace
} // namespace rb::test
