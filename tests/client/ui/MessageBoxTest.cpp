/*
 * Checks the message-box service on an instance of its shipped template. Calls on the service fill
 * its single box or add lines to the alert strip, pointer clicks answer the box, and the tests
 * then read the widgets and the callbacks recorded. The OK callback returns whether the box may
 * close. A ShowBroken call made while a box is open is held in brokenParam until that box closes.
 * The alert test depends on engine time, which it moves on with RunFor.
 */
#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "ui/MessageBox.h"
#include "ui/UIMsgBox.h"
#include "ui/UIRedAlert.h"

namespace rb::test {

namespace {

using engine::GameObject;

// The shipped service template, instantiated as the scenes carry it.
class MessageBoxTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        GameObject* original = engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/MessageBox.mold");
        ASSERT_NE(original, nullptr);
        engine::Object::Instantiate(original);
        engine::Object::Destroy(original);
        // Start, then the strip measures its template.
        engine::Engine::RunFrames(2);
        m_Service = MessageBox::Instance();
        // A fatal failure here keeps the test body from running, so the tests can use the service,
        // the box and the strip without null checks of their own.
        ASSERT_NE(m_Service, nullptr);
        m_Box = m_Service->msgBox;
        ASSERT_NE(m_Box, nullptr);
        ASSERT_NE(m_Service->redAlert, nullptr);
    }

    // Through the pointer, so the template's layout and hit testing are part of what is tested.
    bool ClickOk() { return engine::PointerDriver::Click(*m_Box->okBtn->GetGameObject()); }
    bool ClickClose() { return engine::PointerDriver::Click(*m_Box->closeButton->GetGameObject()); }
    // Reads the label even while the box is hidden, so it tells which text was set last and not
    // whether it can be seen.
    std::string Shown() const { return m_Box->content->GetText(); }

    MessageBox* m_Service = nullptr;
    UIMsgBox* m_Box = nullptr;
};

TEST_F(MessageBoxTest, HiddenUntilShownThenOkWithFalseCallbackKeepsTheBox) {
    EXPECT_FALSE(m_Box->IsShow());
    EXPECT_FALSE(m_Box->root->ActiveSelf());

    int calls = 0;
    // The comma operator counts the click and then yields false, which refuses the close. The box
    // stays, so the second click reaches the same callback and calls ends at 2.
    m_Service->Show({"游戏有新的版本", [&] { return ++calls, false; }, nullptr});
    EXPECT_TRUE(m_Box->IsShow());
    EXPECT_TRUE(m_Box->IsCloseBtnShown());
    EXPECT_EQ(Shown(), "游戏有新的版本");

    ASSERT_TRUE(ClickOk());
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(m_Box->IsShow());
}

TEST_F(MessageBoxTest, OkBoxesAndTheCloseButton) {
    int oks = 0;
    int closes = 0;
    // With no callback given there is nothing to refuse the click, so OK closes the box.
    m_Service->ShowOkBox("买入{0}股成功");
    EXPECT_TRUE(m_Box->IsCloseBtnShown());
    ASSERT_TRUE(ClickOk());
    EXPECT_FALSE(m_Box->IsShow());

    m_Service->ShowOkBox(
        "资金不足,是否通过查看广告获得？", [&] { return ++oks, true; }, [&] { ++closes; });
    // Closing runs the second callback alone and cannot be refused, since that callback returns
    // nothing: closes becomes 1 while oks stays 0.
    ASSERT_TRUE(ClickClose());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(oks, 0);
    EXPECT_FALSE(m_Box->IsShow());

    m_Service->ShowOkBoxNoClose("今日奖励已到上限", [&] { return ++oks, true; });
    EXPECT_TRUE(m_Box->IsShow());
    EXPECT_FALSE(m_Box->IsCloseBtnShown());
    EXPECT_FALSE(engine::PointerDriver::IsHittable(*m_Box->closeBtn));
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(m_Box->IsShow());
}

TEST_F(MessageBoxTest, ShowReplacesTheOpenBoxAndOnlyTheNewCallbackRuns) {
    std::vector<std::string> called;
    m_Service->ShowOkBox("first", [&] { return called.push_back("first"), true; });
    // A plain box is not queued. The second call takes over both text and callback, and the first
    // callback is dropped without being run.
    m_Service->ShowOkBox("second", [&] { return called.push_back("second"), true; });
    EXPECT_EQ(Shown(), "second");
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(called, std::vector<std::string>{"second"});
}

TEST_F(MessageBoxTest, BoxShownFromAnAcceptingCallbackIsHiddenWithIt) {
    // The inner call refills the same box while the outer OK is still being handled. Returning
    // true then hides that box, so the new text is set but not shown.
    m_Service->ShowOkBox("first", [&] {
        m_Service->ShowOkBox("from the callback");
        return true;
    });
    ASSERT_TRUE(ClickOk());
    EXPECT_FALSE(m_Box->IsShow());
    EXPECT_EQ(Shown(), "from the callback");
}

TEST_F(MessageBoxTest, BrokenBoxWithNoBoxOpenShowsAtOnceWithoutClose) {
    int calls = 0;
    m_Service->ShowBroken("你已破产，请重新开始", [&] { return ++calls, true; });
    EXPECT_TRUE(m_Box->IsShow());
    EXPECT_FALSE(m_Box->IsCloseBtnShown());
    EXPECT_EQ(Shown(), "你已破产，请重新开始");
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_Box->IsShow());
}

TEST_F(MessageBoxTest, BrokenBoxWaitsForTheOpenBoxAndOnlyTheLastOneIsKept) {
    // Both ways of closing must release the waiting box. They differ in the record: OK runs "rent"
    // and later "broken", while the close button skips "rent" because that callback belongs to OK.
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "closed by the close button" : "closed by OK");
        std::vector<std::string> called;
        m_Service->ShowOkBox("获得房租收入{0}", [&] { return called.push_back("rent"), true; });
        m_Service->ShowBroken("earlier", [&] { return called.push_back("earlier"), true; });
        // There is one waiting slot, so this call overwrites "earlier", whose callback does not
        // run.
        m_Service->ShowBroken("你已破产，请重新开始", [&] { return called.push_back("broken"), true; });
        // Waiting leaves the open box as it was, close button included.
        EXPECT_EQ(Shown(), "获得房租收入{0}");
        EXPECT_TRUE(m_Box->IsCloseBtnShown());

        ASSERT_TRUE(byClose ? ClickClose() : ClickOk());
        EXPECT_TRUE(m_Box->IsShow());
        EXPECT_EQ(Shown(), "你已破产，请重新开始");
        EXPECT_FALSE(m_Box->IsCloseBtnShown());
        // The slot is emptied when its box is shown, so the next OK hides the box for good.
        EXPECT_FALSE(m_Box->brokenParam.has_value());

        ASSERT_TRUE(ClickOk());
        EXPECT_FALSE(m_Box->IsShow());
        const std::vector<std::string> expected =
            byClose ? std::vector<std::string>{"broken"} : std::vector<std::string>{"rent", "broken"};
        EXPECT_EQ(called, expected);
    }
}

TEST_F(MessageBoxTest, RefusingOkKeepsTheBrokenBoxPending) {
    m_Service->ShowOkBox("stays", [] { return false; });
    m_Service->ShowBroken("你已破产，请重新开始", [] { return true; });
    // The waiting box is released by the open box closing, not by the click. A refused OK leaves
    // both as they were.
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(Shown(), "stays");
    EXPECT_TRUE(m_Box->brokenParam.has_value());
}

TEST_F(MessageBoxTest, ErrorInfoNamesTheCode) {
    // A code with a known name shows the name. Others, such as 99 and the negative -4, fall back
    // to the number itself.
    const std::vector<std::pair<int, std::string>> cases = {
        {16, "error code:MoneyNotEnough"},
        {0, "error code:NoneError"},
        {33, "error code:NoStock"},
        {99, "error code:99"},
        {-4, "error code:-4"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(MessageBox::ErrorInfoText(code), text) << code;
    }

    // Error codes go to the alert strip as a new line, not into the box.
    m_Service->ShowErrorInfo(16);
    UIRedAlert* strip = m_Service->redAlert;
    ASSERT_EQ(strip->itemList.size(), 1u);
    EXPECT_EQ(strip->itemList[0]->GetComponentInChildren<engine::Text>()->GetText(), "error code:MoneyNotEnough");
}

TEST_F(MessageBoxTest, AlertsMoveUpAndFadeOutAfterFiveSeconds) {
    UIRedAlert* strip = m_Service->redAlert;
    ASSERT_FALSE(strip->textTemplate->ActiveSelf());
    EXPECT_FLOAT_EQ(strip->itemHeight, 64.0f);
    const float templateY = strip->textTemplate->GetTransform()->Position().y;
    const float step = strip->itemHeight + UIRedAlert::LineGap;

    // Offsets are measured from the template's place, oldest line first. The newest line sits at 0
    // and each older one is a step higher, so three lines read 2 * step, step, 0.
    auto heights = [&] {
        std::vector<float> ys;
        for (const auto& line : strip->itemList) {
            ys.push_back(line->GetTransform()->Position().y - templateY);
        }
        return ys;
    };

    m_Service->ShowAlert("获得{0}交的房租{1}");
    EXPECT_EQ(heights(), (std::vector<float>{0.0f}));
    engine::Engine::RunFor(0.4);
    m_Service->ShowAlert("second");
    EXPECT_EQ(heights(), (std::vector<float>{step, 0.0f}));
    engine::Engine::RunFor(0.4);
    m_Service->ShowAlert("third");
    EXPECT_EQ(heights(), (std::vector<float>{2 * step, step, 0.0f}));
    GameObject* first = strip->itemList[0].Get();
    auto* firstText = first->GetComponentInChildren<engine::Text>();
    EXPECT_TRUE(first->ActiveSelf());

    // Cubic ease-in: slow at first.
    engine::Engine::RunFor(1.7);
    // The first line is 2.5 s old here, half of its five seconds. A cubic has then covered 0.5 *
    // 0.5 * 0.5 = 0.125, which leaves alpha near 0.875; a linear fade would be at 0.5 and fail.
    EXPECT_GT(firstText->GetAlpha(), 0.8f);
    EXPECT_LT(firstText->GetAlpha(), 1.0f);

    // The lines were added at 0, 0.4 and 0.8 s. The checks fall at 4.95 s with all three present,
    // at 5.05 s with the first gone, and at 5.85 s, after the last one ended at 5.8 s.
    engine::Engine::RunFor(2.45);
    EXPECT_EQ(strip->itemList.size(), 3u);
    engine::Engine::RunFor(0.1);
    EXPECT_EQ(strip->itemList.size(), 2u);
    engine::Engine::RunFor(0.8);
    EXPECT_TRUE(strip->itemList.empty());
    // The list is empty already; the extra frame lets the destroyed objects leave the hierarchy
    // before the children are counted.
    engine::Engine::RunFrames(1);
    EXPECT_EQ(strip->GetTransform()->ChildCount(), 1) << "only the template is left";
}

} // namespace

} // namespace rb::test
