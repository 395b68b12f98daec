#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "LoginFixture.h"
#include "app/PlayLog.h"
#include "baseMsg.pb.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "sdl/FrontEnd.h"
#include "shell/TextFormat.h"
#include "ui/MessageBox.h"
#include "ui/UICasino.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "world/WorldComponents.h"

namespace rb::test {
namespace {

// The client as it ships plays with the mouse through its HUD: the engine's pointer driver presses what the
// player would, the in-process server decides. A front-end draws the frames so the HUD and the casino can be
// looked at (build/dev/tests/e2e/hud.png, casino.png).
class HudE2E : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        RegisterWorldComponents();
        m_Log.Start();
        StartServer();
        sdl::FrontEnd::Options options;
        options.bHeadless = std::getenv("DISPLAY") == nullptr;
        options.bAudio = false;
        m_FrontEnd = std::make_unique<sdl::FrontEnd>(options);
        ASSERT_TRUE(m_FrontEnd->Open());
        engine::Application::SetDeviceUniqueIdentifier("hud-e2e");
        StartClient();
        ASSERT_TRUE(RunUntil([] { return PanelShown(); }, 20.0)) << Lines();
        EnterName("骰子手");
        ASSERT_TRUE(RunUntil([] { return Pawn() != nullptr && UIGame::Instance() != nullptr; }, 20.0)) << Lines();
        // The rent earned while away is told first.
        ASSERT_TRUE(RunUntil([] { return Box()->IsShow() && Box()->content->GetText() == "获得房租收入0"; }))
            << Lines();
        Box()->okBtn->Press();
        ASSERT_TRUE(RunUntil(MoneyShown)) << UIGame::Instance()->moneyLab->GetText();
    }
    void TearDown() override {
        std::ofstream(std::string(RB_E2E_OUTPUT) + "/hud.log") << Lines();
        m_Log.Stop();
        LoginFixture::TearDown();
        m_FrontEnd.reset();
    }

    static PlayerEntity* Pawn() { return PlayerData::Instance() != nullptr ? PlayerData::Instance()->Entity : nullptr; }
    static UIMsgBox* Box() { return MessageBox::Instance()->msgBox; }
    static engine::GameObject* Hud(const std::string& path) {
        return UIGame::Instance()->GetTransform()->Find(path)->GetGameObject();
    }
    // The label shows the server's last figure for the player's money, counted to the end.
    static bool MoneyShown() {
        return UIGame::Instance()->moneyLab->GetText() == TextFormat::Fixed(PlayerData::Instance()->Propertys.Money, 0);
    }
    // The die shows `steps` next; the press goes through the pointer, and the walk and the stop's answer end.
    void ThrowByMouse(int steps) {
        ptm::DebugCmd dice;
        dice.set_cmd("Dice");
        dice.set_val(static_cast<std::uint64_t>(steps));
        ClientAPI::Instance().RequestDebugCmd(dice);
        ASSERT_TRUE(engine::PointerDriver::Click(*Hud("DiceButton")));
        EXPECT_TRUE(UIGame::Instance()->diceAni->Enabled());
        PlayerEntity* pawn = Pawn();
        ASSERT_TRUE(RunUntil([&] { return pawn->IsMoving; })) << Lines();
        EXPECT_EQ(UIGame::Instance()->defaultImage->GetSprite()->GetTexture(), UIGame::Instance()->diceNums[steps - 1]);
        ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving && pawn->waitNodeInfo == 0; }, 20.0)) << Lines();
    }
    void Shot(const std::string& name) {
        engine::Engine::RunFrames(2);
        EXPECT_TRUE(m_FrontEnd->SaveScreenshot(std::string(RB_E2E_OUTPUT) + "/" + name));
    }
    std::string Lines() const {
        std::string all;
        for (const std::string& line : m_Log.Lines()) {
            all += line + "\n";
        }
        return all;
    }

    PlayLog m_Log;
    std::unique_ptr<sdl::FrontEnd> m_FrontEnd;
};

TEST_F(HudE2E, TheDieIsThrownWithTheMouseAndTheMoneyEndsAtTheServersFigure) {
    Shot("hud.png");
    const int node = static_cast<int>(PlayerData::Instance()->Propertys.GridNode);
    ThrowByMouse(4);
    EXPECT_EQ(static_cast<int>(PlayerData::Instance()->Propertys.GridNode), node + 4);
    // Node 4 fines the player: the money changes on the server and the label counts to it.
    ASSERT_TRUE(RunUntil([] { return Box()->IsShow(); })) << Lines();
    Box()->okBtn->Press();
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
    Shot("casino.png");
    const float before = PlayerData::Instance()->Propertys.Money;
    ASSERT_TRUE(engine::PointerDriver::Click(*Hud("UICasino/Root/Panel/StartButton")));
    ASSERT_TRUE(RunUntil([&] { return casino->diceImg->GetGameObject()->ActiveSelf(); }, 10.0)) << Lines();
    EXPECT_FALSE(casino->ani->Enabled());
    EXPECT_NE(casino->diceImg->GetSprite(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return PlayerData::Instance()->Propertys.Money != before; })) << Lines();
    EXPECT_FLOAT_EQ(std::abs(PlayerData::Instance()->Propertys.Money - before), 1000.0f);
    Shot("casino-result.png");
    ASSERT_TRUE(RunUntil(MoneyShown, 5.0)) << UIGame::Instance()->moneyLab->GetText();
}

} // namespace
} // namespace rb::test
