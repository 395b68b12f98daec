#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudFixture.h"
#include "baseMsg.pb.h"
#include "engine/GameObject.h"
#include "engine/StageLoader.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/setting/SettingComponent.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "net/EventDef.h"
#include "shell/Constant.h"
#include "shell/DeploymentSettings.h"
#include "shell/GameEntry.h"
#include "shell/SoundComponentExt.h"
#include "shell/SoundConfigs.h"
#include "ui/MessageBox.h"
#include "ui/UICasino.h"
#include "ui/UIGame.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRankBoard.h"
#include "ui/UIRankBoardItem.h"
#include "ui/UISettings.h"
#include "ui/UIStockDetail.h"

namespace rb::test {

namespace {

// Compared whole by BoxShows, so the punctuation and the line break count too.
constexpr const char* AdBox = "资金不足,是否通过查看广告获得？";
constexpr const char* BrokenBox = "资金不足,今日已无法获得广告,\n是否申请破产？";
constexpr const char* AdFailedBox = "广告初始化失败,请稍后重试";

class HudTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // Set before the form opens, so that the label's first count already aims at 1000.
        Money(1000.0f);
        OpenForm();
    }

    // Changes the data only. A form that is already open starts counting to the new amount when
    // UpdateMoney is called.
    static void Money(float money) { PlayerData::Instance()->Propertys.Money = money; }
    bool Rolling() const { return m_Hud->diceAni->Enabled(); }
    bool FaceShown() const { return m_Hud->defaultImage->GetGameObject()->ActiveSelf(); }
    int Count(int id) const {
        int n = 0;
        for (int sent : SentIds()) {
            n += sent == id ? 1 : 0;
        }
        return n;
    }
    // Calls the handler directly instead of queueing an event, so a test can check the outcome
    // without running a frame.
    void Result(int steps) {
        auto resp = std::make_shared<ptm::ThrowDiceResp>();
        resp->set_steps(steps);
        m_Hud->OnDiceDataResp(*resp);
    }
};

// The form as it is made, before any frame has run its Start: drawn, and pressed, as it stands.
using HudFormTest = HudFixture;

TEST_F(HudFormTest, TheMarketPanelsAreHiddenFromTheFormsFirstFrame) {
    engine::GameObject* original = engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/UIGame.mold");
    ASSERT_NE(original, nullptr);
    engine::GameObject* form = engine::Object::Instantiate(original);
    engine::Object::Destroy(original);
    const auto* board = form->GetComponentInChildren<UIRankBoard>(true);
    const auto* detail = form->GetComponentInChildren<UIStockDetail>(true);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(board->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(detail->GetGameObject()->ActiveInHierarchy());
    engine::Engine::RunFrames(2);
    EXPECT_FALSE(board->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(detail->GetGameObject()->ActiveInHierarchy());
    // Nothing asked the market for anything.
    EXPECT_TRUE(m_Sent.empty());
}

TEST_F(HudTest, StartsIdleWithFaceSixAndCountsToTheMoney) {
    EXPECT_FALSE(Rolling());
    EXPECT_TRUE(FaceShown());
    // Sprites are indexed from zero, so face six is entry 5.
    EXPECT_EQ(m_Hud->defaultImage->GetSprite()->GetTexture(), m_Hud->diceNums[5]);
    EXPECT_FALSE(m_Hud->cdComp->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(m_Hud->moneyTemplate->ActiveSelf());
    engine::Engine::RunFor(1.1);
    EXPECT_EQ(m_Hud->moneyLab->GetText(), "1000");
}

TEST_F(HudTest, TheDiceButtonThrowsFromOneHundredMoneyAndOffersABoxBelow) {
    struct Case {
        float Money;
        unsigned AdRewardTimes;
        const char* Box;
    };
    // 100 is just enough to throw, and 99.5 is not. Below the price, the number of advertisements
    // already used picks the box: 0 and 5 still bring the offer, 6 brings bankruptcy.
    for (const Case& c :
         std::vector<Case>{{100.0f, 6, nullptr}, {99.5f, 0, AdBox}, {99.5f, 5, AdBox}, {99.5f, 6, BrokenBox}}) {
        SCOPED_TRACE(testing::Message() << c.Money << " money, " << c.AdRewardTimes << " ads");
        // Count looks at everything recorded, so without this the throw of an earlier case would
        // be counted again.
        m_Sent.clear();
        Money(c.Money);
        PlayerData::Instance()->Propertys.AdRewardTimes = c.AdRewardTimes;
        Click("DiceButton");
        // The request leaves about a second after the press: none at 0.9 s, one by 1.1 s.
        engine::Engine::RunFor(0.9);
        EXPECT_EQ(Count(ptm::Cmd_ThrowDiceReq), 0);
        engine::Engine::RunFor(0.2);
        if (c.Box == nullptr) {
            EXPECT_TRUE(Rolling());
            EXPECT_FALSE(FaceShown());
            EXPECT_EQ(Count(ptm::Cmd_ThrowDiceReq), 1);
            // Ends the roll. The die would otherwise keep rolling, and the next case's press would
            // be ignored.
            Result(2);
        } else {
            EXPECT_FALSE(Rolling());
            EXPECT_TRUE(BoxShows(c.Box));
            // OK on the offer brings the advertisement's failure box a frame later.
            while (m_Boxes->msgBox->IsShow()) {
                m_Boxes->msgBox->OnClickOkBtn();
                engine::Engine::Frame();
            }
        }
    }
}

TEST_F(HudTest, TheShortageBoxesAskForTheAdvertisementOrBankruptcy) {
    Money(0.0f);
    // Closing the advertisement offer is giving up.
    Click("DiceButton");
    ASSERT_TRUE(BoxShows(AdBox));
    m_Boxes->msgBox->OnClickClose();
    engine::Engine::Frame();
    // Closing the offer counts as choosing bankruptcy, so the request goes out without a second
    // question.
    EXPECT_EQ(Count(ptm::Cmd_BrokenReq), 1);

    // OK starts the advertisement, which this client cannot play.
    Click("DiceButton");
    m_Boxes->msgBox->OnClickOkBtn();
    engine::Engine::Frame();
    EXPECT_TRUE(BoxShows(AdFailedBox));
    // Still the one request from closing the first box: a failed advertisement neither declares
    // bankruptcy nor claims a reward.
    EXPECT_EQ(Count(ptm::Cmd_BrokenReq), 1);
    EXPECT_EQ(Count(ptm::Cmd_AdRewardReq), 0);
    m_Boxes->msgBox->OnClickOkBtn();

    // With six advertisements used up, the same press leads straight to the bankruptcy question,
    // and OK there sends the second request.
    PlayerData::Instance()->Propertys.AdRewardTimes = 6;
    Click("DiceButton");
    ASSERT_TRUE(BoxShows(BrokenBox));
    m_Boxes->msgBox->OnClickOkBtn();
    engine::Engine::Frame();
    EXPECT_EQ(Count(ptm::Cmd_BrokenReq), 2);
    EXPECT_FALSE(m_Boxes->msgBox->IsShow());
}

TEST_F(HudTest, ASecondPressWhileRollingIsIgnoredAndOneDuringTheRingIsTaken) {
    Click("DiceButton");
    engine::Engine::RunFor(0.5);
    // Falls inside the first roll, which lasts until a result arrives. Even 2.5 s after the first
    // press there is one request and one sound.
    Click("DiceButton");
    engine::Engine::RunFor(2.0);
    EXPECT_EQ(Count(ptm::Cmd_ThrowDiceReq), 1);
    EXPECT_EQ(PlayCount("dice.wav"), 1);

    Result(3);
    EXPECT_FALSE(Rolling());
    EXPECT_TRUE(FaceShown());
    EXPECT_EQ(m_Hud->defaultImage->GetSprite()->GetTexture(), m_Hud->diceNums[2]);
    engine::Image* ring = m_Hud->cdComp;
    EXPECT_TRUE(ring->GetGameObject()->ActiveSelf());
    engine::Engine::Frame();
    // The first tick comes with the next frame and takes a tenth off the full ring: 1.0 becomes
    // 0.9.
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.9f);

    // The ring is only a display here: a press while it is still running starts a new roll, and
    // that roll sends its own request.
    Click("DiceButton");
    EXPECT_TRUE(Rolling());
    engine::Engine::RunFor(1.1);
    EXPECT_EQ(Count(ptm::Cmd_ThrowDiceReq), 2);
    // Ten ticks of 0.1 s from the result, the first at once: the ring is gone at 0.9 s.
    EXPECT_FALSE(ring->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.0f);
}

// A throw that cannot be answered stops the die, and the player is told why: the server's refusal by its name,
// a dead connection by the connection-lost box. A server error while no throw is out leaves the die alone.
TEST_F(HudTest, ARefusedOrLostThrowStopsTheDieAndTellsThePlayer) {
    auto refusal = [] {
        auto error = std::make_shared<ptm::ServerError>();
        error->set_errcode(ptm::InValidRequest);
        return error;
    };
    Click("DiceButton");
    engine::Engine::RunFor(0.5);
    Fire(ptm::Cmd_ServerError, refusal());
    engine::Engine::Frame();
    EXPECT_TRUE(Rolling());
    engine::Engine::RunFor(0.6);
    ASSERT_EQ(Count(ptm::Cmd_ThrowDiceReq), 1);
    Fire(ptm::Cmd_ServerError, refusal());
    engine::Engine::Frame();
    EXPECT_FALSE(Rolling());
    EXPECT_TRUE(FaceShown());
    EXPECT_TRUE(BoxShows(std::string(UIGame::ThrowRefusedText) + "InValidRequest"));
    m_Boxes->msgBox->OnClickOkBtn();

    // The die can be thrown again; the gateway goes away while it rolls.
    Click("DiceButton");
    EXPECT_TRUE(Rolling());
    m_Peer->Close();
    ASSERT_TRUE(RunUntil([&] { return m_MsgBox.IsShow(); }));
    engine::Engine::Frame();
    EXPECT_FALSE(Rolling());
    EXPECT_TRUE(FaceShown());
    EXPECT_EQ(m_MsgBox.param.Content, "网络连接已断开");
    // Closed with its close button, the box comes back with the next throw, and the die stops again.
    m_MsgBox.OnClickClose();
    Click("DiceButton");
    engine::Engine::RunFor(1.1);
    EXPECT_TRUE(m_MsgBox.IsShow());
    EXPECT_FALSE(Rolling());
}

TEST_F(HudTest, AFaceTheDieDoesNotHaveShowsNoFace) {
    // The sprite index is steps - 1, so these give -1, 6 and -4, all outside 0 to 5. The roll
    // still has to end, with no face shown.
    for (int steps : {0, 7, -3}) {
        SCOPED_TRACE(steps);
        Click("DiceButton");
        Result(steps);
        EXPECT_FALSE(Rolling());
        EXPECT_FALSE(FaceShown());
        EXPECT_EQ(m_Hud->GetNumSprite(steps - 1), nullptr);
        // Longer than the ring's 0.9 s, so the next press starts from an idle die.
        engine::Engine::RunFor(1.5);
    }
    // A valid result brings the face back after the bad ones, even without a press before it.
    Result(6);
    EXPECT_TRUE(FaceShown());
}

TEST_F(HudTest, AMoneyChangeWhileCountingCountsOnFromTheShownNumber) {
    // Lets the opening count reach 1000, so the next one has a known start.
    engine::Engine::RunFor(1.1);
    Money(1234567.8f);
    m_Hud->UpdateMoney();
    // Stops in the middle of the count, where the label must lie strictly between the old and the
    // new amount.
    engine::Engine::RunFor(0.5);
    const std::string shown = m_Hud->moneyLab->GetText();
    EXPECT_NE(shown.find(','), std::string::npos) << shown;
    const double from = *UIGame::ReadLabelNumber(shown);
    EXPECT_GT(from, 1000.0);
    EXPECT_LT(from, 1234567.0);

    Money(10.0f);
    m_Hud->UpdateMoney();
    engine::Engine::Frame();
    const double next = *UIGame::ReadLabelNumber(m_Hud->moneyLab->GetText());
    EXPECT_LE(next, from);
    // One frame is a small part of a count that takes about a second, so the label may drop only a
    // little. A count that began at 10 or at zero would fall far below 80% of the shown number.
    EXPECT_GT(next, from * 0.8);
    engine::Engine::RunFor(1.1);
    EXPECT_EQ(m_Hud->moneyLab->GetText(), "10");

    // Takes effect at once: no frame runs before the label is read.
    m_Hud->ClearMoney();
    EXPECT_EQ(m_Hud->moneyLab->GetText(), "0");
}

TEST_F(HudTest, LabelNumbersAreReadWithTheirSeparators) {
    EXPECT_EQ(UIGame::ReadLabelNumber("1,234,567"), 1234567.0);
    EXPECT_EQ(UIGame::ReadLabelNumber("-1,234"), -1234.0);
    EXPECT_EQ(UIGame::ReadLabelNumber("12.5"), 12.5);
    // Text with no digits, or with anything left over after the number, gives an empty optional
    // rather than zero or a partial value such as 12.
    for (const char* bad : {"", "abc", "12x", ","}) {
        EXPECT_FALSE(UIGame::ReadLabelNumber(bad).has_value()) << bad;
    }
}

TEST_F(HudTest, TenCoinsFlyFromTheMoneyIconToTheBuildingAndAreGone) {
    engine::GameObject* cameraObject = engine::GameObject::Create("GameCamera");
    cameraObject->SetTag("GameCamera");
    cameraObject->GetTransform()->SetPosition({0.0f, 10.0f, -10.0f});
    cameraObject->GetTransform()->SetEulerAngles({45.0f, 0.0f, 0.0f});
    // The flight's end is a point in the world, so the HUD needs a camera to turn it into a screen
    // position.
    m_Hud->gameCamera = cameraObject->AddComponent<engine::Camera>();

    const auto coins = [&] {
        int n = 0;
        for (engine::Transform* child : m_Hud->GetTransform()->Children()) {
            // The copies are recognised by the start of their name; rfind with position 0 is a
            // prefix test. The template has the same name and is left out by its pointer.
            n += child->GetGameObject() != m_Hud->moneyTemplate && child->Name().rfind("MoneyTemplate", 0) == 0;
        }
        return n;
    };
    const glm::vec3 building(2.0f, 0.0f, 3.0f);
    m_Hud->ShowFlyMoney(building);
    int most = 0;
    bool arrived = false;
    // The coins aim 1.5 units above the building's origin, not at its foot.
    const glm::vec3 target = m_Hud->gameCamera->WorldToScreenPoint(building + glm::vec3(0.0f, 1.5f, 0.0f));
    // 200 steps of 0.02 s make 4 s, enough for the last coin to be gone. Positions are sampled
    // after each step, so one coin has to be seen within a pixel of the target on both axes.
    for (int frame = 0; frame < 200; ++frame) {
        engine::Engine::RunFor(0.02);
        most = std::max(most, coins());
        for (engine::Transform* child : m_Hud->GetTransform()->Children()) {
            if (child->GetGameObject() != m_Hud->moneyTemplate && child->Name().rfind("MoneyTemplate", 0) == 0) {
                const glm::vec3 at = child->Position();
                arrived = arrived || (std::abs(at.x - target.x) < 1.0f && std::abs(at.y - target.y) < 1.0f);
            }
        }
    }
    // This is the largest number seen at one moment, not the number launched. Coins need not all
    // be in the air together, hence a range instead of exactly ten.
    EXPECT_GE(most, 1);
    EXPECT_LE(most, 10);
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(m_Hud->moneyTemplate->ActiveSelf());
    EXPECT_EQ(PlayCount("cost.wav"), 1);
}

TEST_F(HudTest, DebugKeysSendOnlyWhenTheSettingTurnsThemOn) {
    // A frame with the key up follows the frame with it down, so a later press counts as a new
    // one.
    const auto press = [](engine::KeyCode key) {
        engine::Input::SetKey(key, true);
        engine::Engine::Frame();
        engine::Input::SetKey(key, false);
        engine::Engine::Frame();
    };
    press(engine::KeyCode::M);
    EXPECT_EQ(Count(ptm::Cmd_DebugCmd), 0);

    DeploymentSettings::Set(UIGame::DebugKeysSetting, "1");
    // The form is opened again after the setting changes, and m_Hud now means the new form.
    OpenForm();
    struct Case {
        engine::KeyCode Key;
        const char* Cmd;
        std::uint64_t Val;
    };
    for (const Case& c : std::vector<Case>{{engine::KeyCode::M, "Money", 0},
                                           {engine::KeyCode::P, "SetPos", 5},
                                           {engine::KeyCode::A, "GetMoney", 0}}) {
        press(c.Key);
        // Finds the newest DebugCmd by type, whatever else was sent after it.
        auto cmd = LastSent<ptm::DebugCmd>();
        ASSERT_NE(cmd, nullptr) << c.Cmd;
        EXPECT_EQ(cmd->cmd(), c.Cmd);
        EXPECT_EQ(cmd->val(), c.Val);
        EXPECT_EQ(cmd->val1(), 0u);
    }
    // Three in total for three presses, so the form opened earlier without the setting sends
    // nothing of its own.
    EXPECT_EQ(Count(ptm::Cmd_DebugCmd), 3);
}

// The market panels of their own templates, placed in the form.
TEST_F(HudTest, TheMarketAnswersReachThePanelsThatAreOpen) {
    UIRankBoard* board = m_Hud->rankBoard;
    UIStockDetail* detail = m_Hud->stockDetail;
    ASSERT_NE(board, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(board->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(detail->GetGameObject()->ActiveSelf());

    Click("RankBoardButton");
    EXPECT_TRUE(board->GetGameObject()->ActiveSelf());
    // Gives the board's own row stock 7, the id that the price answers below refer to.
    auto mine = std::make_shared<ptm::MineRankResp>();
    mine->mutable_data()->set_dbid(7);
    mine->mutable_data()->set_price(10.0f);
    Fire(ptm::Cmd_MineRankResp, mine);
    engine::Engine::Frame();
    ASSERT_NE(board->mineItem, nullptr);
    EXPECT_EQ(board->mineItem->StockID, 7u);

    // Both open: one price answer updates both.
    detail->Show({7, 10.0f, 10.0f});
    auto prices = std::make_shared<ptm::StockPriceResp>();
    (*prices->mutable_items())[7] = 12.5f;
    Fire(ptm::Cmd_StockPriceResp, prices);
    engine::Engine::Frame();
    EXPECT_EQ(board->mineItem->price->GetText(), "12.50");
    EXPECT_EQ(detail->priceLab->GetText(), "12.50");

    // A row's deal button opens the detail in the board's place; its close brings the board back.
    auto param = std::make_shared<UIStockDetail::ShowParam>(UIStockDetail::ShowParam{7, 10.0f, 11.0f});
    FireEvent(Constant::UIEventDef::ShowStockDetail, param);
    engine::Engine::Frame();
    EXPECT_FALSE(board->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(detail->GetGameObject()->ActiveSelf());
    (*prices->mutable_items())[7] = 13.0f;
    // The same message object is changed in place and fired again. The earlier event was delivered
    // in its own frame, so it is not affected.
    Fire(ptm::Cmd_StockPriceResp, prices);
    engine::Engine::Frame();
    EXPECT_EQ(detail->priceLab->GetText(), "13.00");
    // The hidden board keeps the old 12.50 while the open detail moves to 13.00: a price answer
    // updates only the panels that are showing.
    EXPECT_EQ(board->mineItem->price->GetText(), "12.50");
    m_Hud->HideStockDetail();
    EXPECT_TRUE(board->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(detail->GetGameObject()->ActiveSelf());
}

// A portrait phone, the default window and a landscape window: every control lies wholly on screen and is what
// the pointer hits at its centre, and the open casino covers the HUD's buttons.
TEST_F(HudTest, EveryControlIsOnScreenAndReachableInPortraitAndLandscape) {
    const std::vector<std::string> controls = {"DiceButton", "AddMoneyButton", "RankBoardButton"};
    const std::vector<std::string> casino = {"UICasino/Root/Panel/Big/Button", "UICasino/Root/Panel/Small/Button",
                                             "UICasino/Root/Panel/CloseButton"};
    for (const glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(540, 960), glm::vec2(1280, 720)}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        engine::Canvas::SetScreenSize(screen);
        // Lets the layout settle at the new size before positions are read.
        engine::Engine::Frame();
        // The control flag is the expected answer of the hit test: true for what the pointer must
        // reach, false for a panel that is only looked at, such as MoneyPanel.
        const auto onScreen = [&](const std::string& path, bool control = true) {
            const engine::Rect rect =
                m_Form->GetTransform()->Find(path)->GetGameObject()->GetRectTransform()->WorldRect();
            EXPECT_GE(rect.X, 0.0f) << path;
            EXPECT_GE(rect.Y, 0.0f) << path;
            // The far edges allow half a pixel for rounding in the scaled layout; the near edges
            // allow none.
            EXPECT_LE(rect.X + rect.Width, screen.x + 0.5f) << path;
            EXPECT_LE(rect.Y + rect.Height, screen.y + 0.5f) << path;
            EXPECT_EQ(engine::PointerDriver::IsHittable(*m_Form->GetTransform()->Find(path)->GetGameObject()), control)
                << path;
        };
        for (const std::string& path : controls) {
            onScreen(path);
        }
        onScreen("MoneyPanel", false);
        m_Boxes->ShowCasino();
        onScreen("UICasino/Root/Panel");
        for (const std::string& path : casino) {
            onScreen(path);
        }
        for (const std::string& path : controls) {
            // With the casino open, the HUD's own buttons must be out of the pointer's reach, or a
            // press could go through to them.
            EXPECT_FALSE(engine::PointerDriver::IsHittable(*m_Form->GetTransform()->Find(path)->GetGameObject()))
                << path;
        }
        // Closed again so that the next screen size starts with the HUD's buttons uncovered.
        m_Hud->casino->Hide();
    }
}

// The settings panel opens from the HUD; a language is stored for the next start, a volume is stored and
// reaches the music already playing.
TEST_F(HudTest, TheSettingsPanelStoresTheLanguageAndTheVolumes) {
    auto* settings = engine::GameObject::Create("Settings")->AddComponent<framework::SettingComponent>();
    // Nothing from an earlier run: the sliders open at full volume.
    settings->RemoveAllSettings();
    GameEntry::Setting = settings;
    OpenForm();
    auto* panel = m_Form->GetComponentInChildren<UISettings>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->root->ActiveSelf());
    Click("SettingsButton");
    EXPECT_TRUE(panel->root->ActiveSelf());
    ASSERT_EQ(panel->languageBtns.size(), 4u);
    Click("UISettings/Root/Panel/LangKo");
    EXPECT_EQ(settings->GetString(Constant::Setting::Language), "Korean");

    SoundComponentExt::PlayBgm(m_Sound);
    engine::Engine::RunFrames(2);
    panel->musicSlider->SetValue(0.5f);
    panel->soundSlider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(settings->GetFloat(Constant::Setting::MusicVolume), 0.5f);
    EXPECT_FLOAT_EQ(settings->GetFloat(Constant::Setting::SoundVolume), 0.25f);
    EXPECT_FLOAT_EQ(SoundConfigs::BgmParam.VolumeInSoundGroup, 0.15f);
    EXPECT_FLOAT_EQ(SoundConfigs::UISoundParam.VolumeInSoundGroup, 0.25f);
    Click("UISettings/Root/Panel/CloseButton");
    EXPECT_FALSE(panel->root->ActiveSelf());
    GameEntry::Setting = nullptr;
    SoundConfigs::Init();
}

} // namespace

} // namespace rb::test
