/*
 * Loads the start-up scene and checks the message box and the alert strip that it brings along.
 * Each test begins with StartIn, which loads the scene, picks the language and runs the engine
 * until the login is entered; the tests reach the box and the strip only after that. One test
 * follows an OK click through callback, box and sound, the other repeats its layout checks on five
 * screen sizes. The screen size is shared state of Canvas, so TearDown puts it back.
 */
#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkRegistry.h"
#include "framework/localization/LocalizationComponent.h"
#include "framework/sound/SoundComponent.h"
#include "framework/ui/UIComponent.h"
#include "shell/GameEntry.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UGuiGroupHelper.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRedAlert.h"

namespace rb::test {

namespace {

using engine::Engine;
using engine::GameObject;

// The shipped start-up scene with every type it names, run up to the login hand-over (dictionary loaded).
class StartSceneUITest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        RegisterGameUIComponents();
    }
    void TearDown() override {
        // The size is static and would carry over into the next test, so the portrait default
        // returns whatever size a test stopped at.
        engine::Canvas::SetScreenSize({1080.0f, 1920.0f});
        ShellFixture::TearDown();
    }

    // The language is set between loading and running: the component is fetched after the scene is
    // loaded, and the frames up to the login then run with the chosen language. The wait ends
    // after 5 seconds at the latest.
    void StartIn(framework::Language language) {
        LoadInitScene();
        framework::FrameworkRegistry::Get<framework::LocalizationComponent>()->SetLanguage(language);
        ASSERT_TRUE(Engine::RunUntil([] { return LoginStandIn::Entered > 0; }, 5.0));
        ASSERT_NE(GameEntry::MsgBox, nullptr);
    }

    static engine::Rect RectOf(const GameObject& object) { return object.GetRectTransform()->WorldRect(); }
    // Each edge may stick out by half a unit, which absorbs rounding in the layout: a left edge at
    // -0.4 still counts as inside a screen starting at 0, one at -0.6 does not.
    static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
        return inner.X >= outer.X - 0.5f && inner.Y >= outer.Y - 0.5f && inner.Max().x <= outer.Max().x + 0.5f &&
               inner.Max().y <= outer.Max().y + 0.5f;
    }
};

TEST_F(StartSceneUITest, TheEntrysBoxIsTheServiceBoxWithLocalisedLabelsAndAClick) {
    StartIn(framework::Language::English);
    MessageBox* service = MessageBox::Instance();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(GameEntry::MsgBox, service->msgBox);
    EXPECT_EQ(engine::Object::FindObjectsOfType<UIMsgBox>(true).size(), 1u) << "one box in the start-up scene";
    EXPECT_NE(service->redAlert, nullptr);
    EXPECT_FALSE(GameEntry::MsgBox->IsShow());

    // The UI groups take their order from the client's helper.
    auto* main = dynamic_cast<UGuiGroupHelper*>(GameEntry::UI->GetUIGroup(Constant::UIGroup::Main)->Helper.Get());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->CachedCanvas()->SortingOrder(), 10 * UGuiGroupHelper::DepthFactor);

    UIMsgBox* box = GameEntry::MsgBox;
    int restarts = 0;
    // The comma expression counts the call and then returns false, the answer that makes the box
    // stay open after OK.
    box->Show({"登入游戏失败,尝试重新连接...", [&] { return ++restarts, false; }, nullptr}, false);
    EXPECT_EQ(box->okBtn->GetGameObject()->GetComponentInChildren<engine::Text>()->GetText(), "OK");
    EXPECT_TRUE(box->IsCloseBtnShown());

    // Taken before the click, so the later check sees exactly one more sound. No frame runs in
    // between, so the new sound is still listed as loading.
    const size_t loading = GameEntry::Sound->GetAllLoadingSoundSerialIds().size();
    ASSERT_TRUE(engine::PointerDriver::Click(*box->okBtn->GetGameObject()));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(box->IsShow()) << "a refusing OK keeps the box";
    EXPECT_EQ(GameEntry::Sound->GetAllLoadingSoundSerialIds().size(), loading + 1) << "the click still plays";
}

TEST_F(StartSceneUITest, TheBoxAndTheStripFitPortraitAndLandscapeScreensAndStayLegible) {
    StartIn(framework::Language::ChineseSimplified);
    UIMsgBox* box = GameEntry::MsgBox;
    UIRedAlert* strip = MessageBox::Instance()->redAlert;
    for (const glm::vec2 screenSize : {glm::vec2(1080, 1920), glm::vec2(1920, 1080), glm::vec2(1280, 720),
                                       glm::vec2(720, 1280), glm::vec2(2400, 1080)}) {
        SCOPED_TRACE(std::to_string(int(screenSize.x)) + "x" + std::to_string(int(screenSize.y)));
        engine::Canvas::SetScreenSize(screenSize);
        MessageBox::Instance()->ShowOkBox("资金不足,今日已无法获得广告,\n是否申请破产？");
        MessageBox::Instance()->ShowAlert("获得{0}交的房租{1}");
        // The rectangles are read only after a frame has run with the new size and texts.
        Engine::RunFrames(1);

        const engine::Rect screen{0.0f, 0.0f, screenSize.x, screenSize.y};
        // The box has no field for its panel; it is reached as the parent of the content text.
        const GameObject& panel = *box->content->GetGameObject()->GetTransform()->Parent()->GetGameObject();
        EXPECT_TRUE(Inside(RectOf(panel), screen));
        EXPECT_TRUE(Inside(RectOf(*box->content->GetGameObject()), RectOf(panel)));
        EXPECT_TRUE(Inside(RectOf(*box->okBtn->GetGameObject()), RectOf(panel)));
        EXPECT_TRUE(Inside(RectOf(*box->closeBtn), RectOf(panel)));
        ASSERT_FALSE(strip->itemList.empty());
        EXPECT_TRUE(Inside(RectOf(*strip->itemList.back()), screen));
        // Y grows upwards, so the alert's lower edge must lie at or above the panel's upper edge.
        EXPECT_GE(RectOf(*strip->itemList.back()).Y, RectOf(panel).Max().y) << "a new alert is clear of the box";

        // Drawn size of the box text: the canvas scale times the authored size.
        const float scale = RectOf(panel).Width / panel.GetRectTransform()->Size().x;
        // A panel authored 800 wide and drawn 400 wide gives a scale of 0.5, so a font size of 48
        // would just reach the limit of 24.
        EXPECT_GE(box->content->FontSize() * scale, 24.0f);

        EXPECT_TRUE(engine::PointerDriver::IsHittable(*box->closeBtn));
        // Closing the box here also lets the next screen size start with a hidden box.
        ASSERT_TRUE(engine::PointerDriver::Click(*box->okBtn->GetGameObject()));
        EXPECT_FALSE(box->IsShow());
    }
}

} // namespace

} // namespace rb::test
