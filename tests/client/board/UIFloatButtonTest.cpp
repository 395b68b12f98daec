#include <gtest/gtest.h>

#include <vector>

#include "cmd.pb.h"

#include "board/BoardFixture.h"
#include "board/GridMapNode.h"
#include "board/UIFloatButton.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerDriver.h"
#include "engine/ui/Text.h"
#include "login/PlayerData.h"
#include "ui/UIGame.h"

namespace rb {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Price, owner and rent are filled in for every event, so a case also shows that the button uses
// only what its event calls for. The texts expected below are built from these numbers: 150 in the
// owner's label, 600 in the purchase boxes.
ptm::IntoNodeResp Event(ptm::EMapNode type, ptm::ENodeEvent event, int node = 3) {
    ptm::IntoNodeResp data;
    data.set_nodetype(type);
    data.set_event(event);
    data.set_nodeid(node);
    data.set_buyprice(600);
    data.set_ownername("房东");
    data.set_paymoney(150);
    return data;
}

class UIFloatButtonTest : public test::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The same id as the default node of Event, so the shown node and the answer speak of the
        // same place.
        m_Node.ID = 3;
        m_Node.Object = MakeBuilding({2.0f, 0.5f, 3.0f});
    }

    engine::GameObject* ButtonObject() const { return m_Button->floatBtn->GetGameObject(); }
    std::string Caption() const { return m_Button->btnText->GetText(); }
    // Zero listeners means a plain label, one means an action. Two would mean that Show added a
    // listener without dropping the one of the previous node.
    int Actions() const { return m_Button->floatBtn->OnClick().ListenerCount(); }
    bool Press() { return engine::PointerDriver::Click(*ButtonObject()); }
    void SetMoney(float money, std::uint32_t adTimes) {
        PlayerData::Instance()->Propertys.Money = money;
        PlayerData::Instance()->Propertys.AdRewardTimes = adTimes;
    }

    GridMapNode m_Node;
};

TEST_F(UIFloatButtonTest, CreatedHiddenWithItsCameraAndCaption) {
    EXPECT_FALSE(ButtonObject()->ActiveSelf());
    EXPECT_EQ(m_Button->gameCamera, m_Camera);
    ASSERT_NE(m_Button->btnText, nullptr);
    EXPECT_EQ(m_Button->btnText->GetGameObject()->Name(), "Caption");
}

TEST_F(UIFloatButtonTest, CaptionAndClickActionByNodeKindAndEvent) {
    struct Case {
        ptm::EMapNode Type;
        ptm::ENodeEvent Event;
        const char* Caption;
        // What a press does: "" nothing, else the log line or box it leads to.
        const char* Press;
    };
    // PayRent gives the owner's label on Build and Opportunity alike, but the casino rows expect
    // the same caption and action for ShowBtn and PayRent: there the node kind outweighs the
    // event.
    const Case cases[] = {
        {ptm::Build, ptm::ForSaleBuild, "购  买", "box"},
        {ptm::Build, ptm::PayRent, "房东\n150", ""},
        {ptm::Build, ptm::ShowBtn, "", ""},
        {ptm::Casino, ptm::ShowBtn, "赌  场", "MessageBox: no casino panel"},
        {ptm::Casino, ptm::PayRent, "赌  场", "MessageBox: no casino panel"},
        {ptm::Trap, ptm::ForceStop, "", ""},
        {ptm::Trap, ptm::Fine, "", ""},
        {ptm::Opportunity, ptm::Reward, "", ""},
        {ptm::Opportunity, ptm::PayRent, "房东\n150", ""},
        {ptm::None, ptm::NoneNodeEvent, "", ""},
    };
    // Far above the price of 600, so the sale row can pay. Only the presence of a box matters
    // here; its wording belongs to the next test.
    SetMoney(10000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ptm::EMapNode_Name(c.Type)) + " " + ptm::ENodeEvent_Name(c.Event));
        // One button goes through all the rows. Hiding it first makes the ActiveSelf check prove
        // that Show activates it.
        m_Button->Hide();
        m_Button->Show(m_Node, Event(c.Type, c.Event));
        EXPECT_TRUE(ButtonObject()->ActiveSelf());
        EXPECT_EQ(m_Button->curBtn.Get(), ButtonObject());
        EXPECT_EQ(m_Button->targetObj.Get(), m_Node.Object.Get());
        EXPECT_EQ(Caption(), c.Caption);
        const std::string press = c.Press;
        EXPECT_EQ(Actions(), press.empty() ? 0 : 1);

        LogCapture log;
        // The click has to land even where no listener is expected, so a row without effect means
        // no action and not a missed pointer.
        ASSERT_TRUE(Press());
        // This warning is the trace of a click that was acted on, so it must be absent for plain
        // labels.
        EXPECT_EQ(log.Contains(LogLevel::Warning, "no sound component for click"), !press.empty());
        EXPECT_EQ(BoxShown(), press == "box");
        if (press != "box" && !press.empty()) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, press));
        }
        // A box left open would make BoxShown true for the next row whatever its press does.
        if (BoxShown()) {
            ASSERT_TRUE(ClickClose());
        }
    }
}

TEST_F(UIFloatButtonTest, PurchaseBoxesByMoneyAndAdvertisementsUsed) {
    struct Case {
        float Money;
        std::uint32_t AdTimes;
        const char* Text;
        bool Buys;
        // The box that follows OK a frame later: the HUD's, when the advertisement cannot start.
        const char* Then;
    };
    // 599.5 is just short of 600, so rounding the money up would wrongly allow the purchase. With
    // five advertisements used one more is offered, with six it is not; the first row also has
    // six, which must not matter when the money suffices.
    const Case cases[] = {
        {600, 6, "是否花费600购买房产\n(产权10分钟)?", true, nullptr}, // exactly the price is enough
        {599.5f, 5, "需要600,\n资金不足,是否通过查看广告获得？", false, "广告初始化失败,请稍后重试"},
        {599.5f, 6, "需要600,\n资金不足,无法购买", false, nullptr},
    };
    // Must exist before the second row's OK, because the box about the failed advertisement comes
    // from it.
    engine::GameObject::CreateUI("UIGame")->AddComponent<UIGame>();
    int bought = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        SetMoney(c.Money, c.AdTimes);
        m_Button->Show(m_Node, Event(ptm::Build, ptm::ForSaleBuild, 3));
        ASSERT_TRUE(Press());
        EXPECT_EQ(BoxText(), c.Text);
        ASSERT_TRUE(ClickOk());
        // OK closes the purchase box at once. A following box opens only in a later frame, hence
        // the frames run before the next check.
        EXPECT_FALSE(BoxShown());
        engine::Engine::RunFrames(2);
        EXPECT_EQ(BoxText(), c.Then != nullptr ? c.Then : "");
        if (BoxShown()) {
            ASSERT_TRUE(ClickOk());
        }
        if (c.Buys) {
            ++bought;
        }
    }
    // After the first request arrives, five more frames give a wrong second one, from a row that
    // cannot pay, the time to show up. The exact count, 1 here, is compared only then.
    ASSERT_TRUE(AwaitSent(ptm::Cmd_BuyHouseReq, 1));
    engine::Engine::RunFrames(5);
    const auto sent = Sent<ptm::BuyHouseReq>(ptm::Cmd_BuyHouseReq);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(bought));
    EXPECT_EQ(sent[0].nodeid(), 3);
}

TEST_F(UIFloatButtonTest, NothingToBuyBeforeANodeWasShown) {
    SetMoney(10000, 0);
    // The handler is called directly, with no Show before it. The money is ample, so its lack
    // cannot be the reason that no box opens.
    m_Button->OnClickBtn();
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(m_Button->GetMsgContent(), "");
    m_Button->Show(m_Node, Event(ptm::Build, ptm::PayRent));
    // The answer carries a price of 600 here too, but only a node for sale yields a purchase text.
    EXPECT_EQ(m_Button->GetMsgContent(), "");
}

TEST_F(UIFloatButtonTest, APurchaseTurnsTheButtonIntoTheOwnersLabel) {
    m_Button->Show(m_Node, Event(ptm::Build, ptm::ForSaleBuild));
    ptm::BuyHouseResp resp;
    resp.set_ownername("新房主");
    resp.set_rent(12.5f);
    m_Button->UpdateMineHouseBtn(resp);
    EXPECT_EQ(Caption(), "新房主\n12.50");
    // The purchase listener has to go with the caption, or a press on the owner's label would
    // offer the house again.
    EXPECT_EQ(Actions(), 0);
    EXPECT_TRUE(ButtonObject()->ActiveSelf());
    EXPECT_EQ(m_Button->targetObj.Get(), m_Node.Object.Get());
}

TEST_F(UIFloatButtonTest, FollowsTheBuildingOnScreenEveryStep) {
    // Without a target nothing moves.
    const glm::vec3 before = ButtonObject()->GetTransform()->Position();
    engine::Engine::RunFor(0.1);
    EXPECT_EQ(ButtonObject()->GetTransform()->Position(), before);

    m_Button->Show(m_Node, Event(ptm::Build, ptm::ForSaleBuild));
    // Worked out anew at each call, so after the camera has moved it gives the new place. The
    // offset is added in world space, before the projection, and the depth is dropped.
    const auto expected = [&] {
        glm::vec3 screen = m_Camera->WorldToScreenPoint(m_Node.Object->GetTransform()->Position() + m_Button->offset);
        screen.z = 0;
        return screen;
    };
    engine::Engine::RunFor(0.1);
    EXPECT_EQ(ButtonObject()->GetTransform()->Position(), expected());
    // The camera moves, and the button stays over the building; hiding keeps the target.
    m_Camera->GetTransform()->SetPosition({3.0f, 18.0f, -8.0f});
    m_Button->Hide();
    EXPECT_EQ(m_Button->targetObj.Get(), m_Node.Object.Get());
    engine::Engine::RunFor(0.1);
    EXPECT_EQ(ButtonObject()->GetTransform()->Position(), expected());
}

// The button keeps to its building unless it would cover the local pawn, between its feet and the top of its
// name: then it stands beside the pawn, on the building's side.
TEST(UIFloatButtonPlaceTest, TheButtonStepsAsideOnlyWhenItWouldCoverThePawn) {
    const glm::vec2 half{100.0f, 40.0f};
    const glm::vec2 feet{500.0f, 400.0f};
    const glm::vec2 nameTop{500.0f, 560.0f};
    struct Case {
        glm::vec2 Wanted;
        glm::vec2 Placed;
    };
    for (const Case& c : std::vector<Case>{
             {{520.0f, 480.0f}, {670.0f, 480.0f}}, // over the pawn, the building to its right
             {{490.0f, 420.0f}, {330.0f, 420.0f}}, // over its feet, the building to its left
             {{500.0f, 590.0f}, {670.0f, 590.0f}}, // just over its name
             {{700.0f, 480.0f}, {700.0f, 480.0f}}, // beside it already
             {{500.0f, 700.0f}, {500.0f, 700.0f}}, // above its name
             {{500.0f, 300.0f}, {500.0f, 300.0f}}, // below its feet
         }) {
        EXPECT_EQ(UIFloatButton::ClearOfPawn(c.Wanted, half, feet, nameTop), c.Placed)
            << c.Wanted.x << "," << c.Wanted.y;
    }
}

} // namespace
} // namespace rb
