#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "board/HouseOwners.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "net/ClientAPI.h"
#include "ui/UIGame.h"
#include "ui/UIPawnTop.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UIRingMap.h"
#include "ui/UISettings.h"
#include "world/PawnLook.h"

namespace rb::test {
namespace {

// What a player sees beyond the rules, drawn by a front-end in English: a walk's hop, a purchase's money rising
// over the pawn, the bought house marked, the ring map enlarged, the market's labels. Each picture is saved
// beside the test (build/dev/tests/e2e/view-*.png) with the element it shows on screen.
class ViewE2E : public GameFixture {
protected:
    void SetUp() override {
        m_Language = framework::Language::English;
        GameFixture::SetUp();
        m_LogFile = "view.log";
        StartServer();
        OpenFrontEnd();
        ASSERT_NO_FATAL_FAILURE(EnterGamePastRentBox("view-e2e", "Ada"));
    }

    static bool Drawn(const engine::Component* element) {
        return element != nullptr && element->GetGameObject()->ActiveInHierarchy();
    }
    // The floating text over the pawn that reads `text`, if one is rising now.
    static engine::Text* Floating(const PlayerEntity& pawn, const std::string& text) {
        for (engine::Text* label : pawn.topPanel->GetGameObject()->GetComponentsInChildren<engine::Text>(false)) {
            if (label != pawn.topPanel->pawnName && label->GetText() == text) {
                return label;
            }
        }
        return nullptr;
    }
};

TEST_F(ViewE2E, AWalkAPurchaseTheOwnedHouseTheRingMapAndTheMarketInEnglish) {
    PlayerEntity* pawn = Pawn();
    ASSERT_NE(pawn, nullptr);
    engine::Animator* figure = pawn->GetGameObject()->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(figure, nullptr);

    LoadDie(3);
    ClientAPI::Instance().RequestThrowDice();
    ASSERT_TRUE(RunUntil([&] { return pawn->IsMoving; })) << Lines();
    ASSERT_TRUE(RunUntil([&] { return figure->CurrentStateName() == "Jump" && figure->NormalizedTime() > 0.3f; }))
        << Lines();
    Screenshot("view-walk.png");
    ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving && pawn->waitNodeInfo == 0; }, 20.0)) << Lines();

    // Node 3 is a house for sale: bought, its price rises red over the pawn and the house takes the star.
    UIFloatButton& button = *UIFloatButton::Instance();
    ASSERT_TRUE(RunUntil([&] { return Drawn(button.floatBtn) && button.btnText->GetText() == "购  买"; })) << Lines();
    button.floatBtn->Press();
    ASSERT_TRUE(RunUntil(BoxShown)) << Lines();
    PressOk();
    ASSERT_TRUE(RunUntil([&] { return Floating(*pawn, "-800") != nullptr; })) << Lines();
    EXPECT_TRUE(Drawn(Floating(*pawn, "-800")));
    RunUntil([] { return false; }, 0.4);
    Screenshot("view-floating-text.png");
    ASSERT_NE(HouseOwners::Instance(), nullptr);
    engine::GameObject* mark = HouseOwners::Instance()->MarkOf(3);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->ActiveInHierarchy());
    EXPECT_NE(mark->GetTransform()->Find("Star"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Floating(*pawn, "-800") == nullptr; })) << Lines();
    Screenshot("view-owned-house.png");

    // The ring map, enlarged by a press: the bought house in the player's colour, ringed in gold.
    UIGame& hud = *UIGame::Instance();
    UIRingMap* map = hud.GetComponentInChildren<UIRingMap>(true);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(Drawn(map));
    ASSERT_TRUE(engine::PointerDriver::Click(*map->toggleBtn->GetGameObject()));
    EXPECT_TRUE(map->Large());
    RunUntil([] { return false; }, 0.1);
    ASSERT_EQ(map->NodeSquares().count(3), 1u);
    EXPECT_EQ(map->NodeSquares().at(3)->GetColor(), PawnLook::ColorOf(PlayerData::Instance()->EntityDBID));
    Screenshot("view-overview.png");
    ASSERT_TRUE(engine::PointerDriver::Click(*map->toggleBtn->GetGameObject()));
    EXPECT_FALSE(map->Large());

    // The settings panel: the four languages, music and effect volumes.
    auto* settings = hud.GetComponentInChildren<UISettings>(true);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(engine::PointerDriver::Click(*settings->openBtn->GetGameObject()));
    EXPECT_TRUE(settings->root->ActiveInHierarchy());
    RunUntil([] { return false; }, 0.1);
    Screenshot("view-settings.png");
    ASSERT_TRUE(engine::PointerDriver::Click(*settings->closeBtn->GetGameObject()));

    // The market's own labels in English.
    ASSERT_TRUE(engine::PointerDriver::Click(*hud.rankBoardBtn->GetGameObject()));
    auto* board = hud.GetComponentInChildren<UIRankBoard>(true);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Drawn(board->rankItems[0]); })) << Lines();
    engine::Transform* title = board->GetTransform()->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetGameObject()->GetComponentInChildren<engine::Text>()->GetText(), "Stock ranking");
    Screenshot("view-market.png");
}

} // namespace
} // namespace rb::test
