#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardFixture.h"
#include "board/GridMap.h"
#include "board/HouseOwners.h"
#include "board/MapNode.h"
#include "board/PlayerEntity.h"
#include "board/UIFloatButton.h"
#include "cmd.pb.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/PrimitiveRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/event/EventComponent.h"
#include "login/PlayerData.h"
#include "net/EventDef.h"
#include "shell/GameEntry.h"
#include "shell/PreAsset.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "ui/UIRedAlert.h"
#include "ui/UIRingMap.h"
#include "ui/UIStopCountdown.h"
#include "world/CameraFollower.h"
#include "world/EntityIDMap.h"
#include "world/PawnInitParam.h"
#include "world/PawnLook.h"

namespace rb {
namespace {

using engine::LogCapture;
using engine::LogLevel;

constexpr const char* kRoleAsset = "Assets/ProjectRes/Entity/Role.mold";
// Differs from the owner 7 that Into writes, so by default a house belongs to somebody else.
constexpr std::uint64_t kMyDBID = 42;

// T has to be named at the call, since it cannot be deduced from a lambda passed as a
// std::function.
template <class T>
std::shared_ptr<T> Msg(const std::function<void(T&)>& fill) {
    auto msg = std::make_shared<T>();
    fill(*msg);
    return msg;
}

// Fills the price, owner and payment whatever the event is, so that a case changes just the fields
// it is about.
std::shared_ptr<ptm::IntoNodeResp> Into(int node, ptm::ENodeEvent event, ptm::EMapNode type = ptm::Build) {
    return Msg<ptm::IntoNodeResp>([&](ptm::IntoNodeResp& m) {
        m.set_nodeid(node);
        m.set_event(event);
        m.set_nodetype(type);
        m.set_buyprice(600);
        m.set_ownername("房东");
        m.set_owner(7);
        m.set_paymoney(150);
    });
}

// The local pawn on a board of 8 nodes, each but node 6 with a building, the player's record shared with it.
class PlayerEntityTest : public test::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        engine::GameObject* board = MakeBoard(8)->GetGameObject();
        for (engine::Transform* node : board->GetTransform()->Children()) {
            if (node->Name() == "砖块-6") {
                continue;
            }
            engine::GameObject* house = engine::GameObject::Create("House", node);
            house->GetTransform()->SetLocalPosition({0.0f, 0.5f, -1.0f});
            auto* marker = house->AddComponent<MapNode>();
            marker->Type = ptm::Build;
            marker->Price = 600;
        }
        m_Houses = board->AddComponent<HouseOwners>();
        m_Follower = m_Camera->GetGameObject()->AddComponent<CameraFollower>();
        // The HUD with what its coins and its money count need.
        engine::GameObject* hud = engine::GameObject::CreateUI("UIGame");
        engine::GameObject* coin = engine::GameObject::CreateUI("Coin", hud->GetTransform());
        engine::GameObject* icon = engine::GameObject::CreateUI("MoneyIcon", hud->GetTransform());
        auto* money = engine::GameObject::CreateUI("Money", hud->GetTransform())->AddComponent<engine::Text>();
        money->SetText("0");
        auto owned = std::make_unique<UIGame>();
        owned->moneyTemplate = coin;
        owned->MoneyIconPos = icon->GetTransform();
        owned->moneyLab = money;
        m_Hud = owned.get();
        hud->AddComponent(std::move(owned));
        PlayerData::Instance()->EntityId = 900;
        PlayerData::Instance()->EntityDBID = kMyDBID;
        PlayerData::Instance()->Propertys.Money = 5000;
        m_Shown = GameEntry::Event->Subscribe(
            Constant::EventDef::PlayerEntityShow,
            [this](const void* sender, const framework::GameEventArgs&) { m_ShownBy.push_back(sender); });
        m_Dead = GameEntry::Event->Subscribe(
            Constant::EventDef::PlayerDead,
            [this](const void* sender, const framework::GameEventArgs&) { m_DeadBy.push_back(sender); });
        engine::Engine::RunFrames(1);
    }

    // Brings up the pawn on `node`. With `intoNode` false the pawn asks the server about that
    // node; with true it counts as entered already. The result is null if the entity did not
    // appear in time, which is why callers assert on it.
    PlayerEntity* Show(int node, bool intoNode) {
        // The record is filled in before ShowEntity because the pawn receives this same record and
        // starts from it.
        PlayerData::Instance()->Propertys.GridNode = static_cast<std::uint32_t>(node);
        PlayerData::Instance()->Propertys.IsIntoNode = intoNode;
        const int id = EntityIDMap::GetNewID(PlayerData::Instance()->EntityId);
        GameEntry::Entity->ShowEntity<PlayerEntity>(id, kRoleAsset, "PawnEntityGroup",
                                                    PawnInitParam({0, 0, 0}, PlayerData::SharedPropertys(), "Player"));
        EXPECT_TRUE(RunUntil([&] { return Logic<PlayerEntity>(id) != nullptr; }));
        // One more frame after the logic object exists lets the pawn's own first steps and its
        // events run.
        engine::Engine::RunFrames(1);
        return Logic<PlayerEntity>(id);
    }

    // Answers the node the pawn awaits, as the server does.
    static void Answer(const std::shared_ptr<ptm::IntoNodeResp>& resp) { Deliver(ptm::Cmd_IntoNodeResp, resp); }

    bool ButtonShown() const { return m_Button->floatBtn->GetGameObject()->ActiveSelf(); }
    std::string Caption() const { return m_Button->btnText->GetText(); }
    // The HUD's coin animation starts with its sound.
    static bool CoinsFlew(const LogCapture& log) { return Sounded(log, "cost"); }
    // Coins on their way from the money icon now.
    int CoinsFlying() const {
        int coins = 0;
        for (engine::Transform* child : m_Hud->GetTransform()->Children()) {
            // The comparison adds 0 or 1. The template is named "Coin" as well, so it is told
            // apart by address.
            coins += child->GetGameObject() != m_Hud->moneyTemplate && child->Name() == "Coin";
        }
        return coins;
    }
    // The fixture has no sound component, so a request to play a sound leaves a warning with its
    // name, and that serves as the trace.
    static bool Sounded(const LogCapture& log, const std::string& sound) {
        return log.Contains(LogLevel::Warning, "no sound component for " + sound);
    }
    std::vector<std::string> Alerts() const {
        std::vector<std::string> texts;
        for (const auto& line : m_Boxes->redAlert->itemList) {
            // Entries of the alert list can be empty and are passed over.
            if (line) {
                texts.push_back(line->GetComponentInChildren<engine::Text>()->GetText());
            }
        }
        return texts;
    }

    // The colour of the node's ownership mark and whether it carries the local player's star; none unmarked.
    std::optional<std::pair<engine::Color, bool>> Mark(int node) const {
        engine::GameObject* mark = m_Houses->MarkOf(node);
        if (mark == nullptr) {
            return std::nullopt;
        }
        const auto* base =
            mark->GetTransform()->Find("Base")->GetGameObject()->GetComponent<engine::PrimitiveRenderer>();
        return std::pair{base->GetColor(), mark->GetTransform()->Find("Star") != nullptr};
    }

    CameraFollower* m_Follower = nullptr;
    HouseOwners* m_Houses = nullptr;
    UIGame* m_Hud = nullptr;
    int m_Shown = 0;
    int m_Dead = 0;
    // Addresses of the senders, kept for comparison and not followed.
    std::vector<const void*> m_ShownBy;
    std::vector<const void*> m_DeadBy;
};

// A pawn shown on a node it has not entered behaves as if it had just walked there: it waits for
// node 3, asks for it once and acts on the answer.
TEST_F(PlayerEntityTest, ShowingTakesOverTheCameraTheRecordAndAsksForTheNodeAndTheRent) {
    PlayerEntity* pawn = Show(3, false);
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(pawn->currentNodeID, 3);
    EXPECT_TRUE(pawn->bLive);
    EXPECT_TRUE(pawn->IsLive() == (pawn->Property->State == ptm::NormalStatus));
    EXPECT_EQ(m_Follower->playerTransform.Get(), pawn->GetTransform());
    EXPECT_EQ(m_ShownBy, std::vector<const void*>{pawn});
    EXPECT_NE(pawn->listener.Get(), nullptr);
    EXPECT_EQ(pawn->listener->GetGameObject(), pawn->GetGameObject());
    EXPECT_EQ(PlayerData::Instance()->Entity, pawn);
    EXPECT_TRUE(pawn->CanMove());
    EXPECT_EQ(pawn->waitNodeInfo, 3);
    // Only the rent request is waited for. The node request is read right after it, so the check
    // relies on that one going out no later.
    ASSERT_TRUE(AwaitSent(ptm::Cmd_PlayerRentReq, 1));
    const auto asked = Sent<ptm::IntoNodeReq>(ptm::Cmd_IntoNodeReq);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].nodeid(), 3);
    // The node's event runs as for a walk that ended there.
    Answer(Into(3, ptm::ForSaleBuild));
    EXPECT_TRUE(ButtonShown());
    EXPECT_EQ(Caption(), "购  买");
}

TEST_F(PlayerEntityTest, ANodeAlreadyEnteredIsNotAskedForAgainAndHidingDropsTheSubscriptions) {
    PlayerEntity* pawn = Show(2, true);
    ASSERT_NE(pawn, nullptr);
    ASSERT_TRUE(AwaitSent(ptm::Cmd_PlayerRentReq, 1));
    // Some extra frames give an unwanted node request time to show up before its absence is
    // checked.
    engine::Engine::RunFrames(3);
    EXPECT_TRUE(SentBodies(ptm::Cmd_IntoNodeReq).empty());

    GameEntry::Entity->HideEntity(pawn->Id());
    engine::Engine::RunFrames(2);
    EXPECT_EQ(PlayerData::Instance()->Entity, nullptr);
    EXPECT_EQ(engine::AudioListener::Active(), nullptr);
    // On a live pawn these two messages would show the purchase button and a rent box, so silence
    // means that the handlers are gone.
    Answer(Into(2, ptm::ForSaleBuild));
    Deliver(ptm::Cmd_PlayerRentResp, Msg<ptm::PlayerRentResp>([](auto& m) { m.set_money(5); }));
    EXPECT_FALSE(ButtonShown());
    EXPECT_FALSE(BoxShown());
}

TEST_F(PlayerEntityTest, EachNodeEvent) {
    // One server answer and all that should follow from it. For the caption, null means that the
    // button stays hidden, while "" means that it is shown without text.
    struct Case {
        const char* Name;
        std::shared_ptr<ptm::IntoNodeResp> Resp;
        const char* Caption; // null: no button
        const char* Box;     // null: no box
        bool Coins;
        bool CanMove;
        const char* Sound;
    };
    // Changes the message in place and returns the same pointer; each call of Into makes a new
    // message, so cases do not share one.
    const auto with = [](std::shared_ptr<ptm::IntoNodeResp> r, const std::function<void(ptm::IntoNodeResp&)>& f) {
        f(*r);
        return r;
    };
    // Amounts in box texts are cut, not rounded: 12.9 reads 12 and 300.7 reads 300. A text with a
    // broken placeholder is shown as it came. Rent makes coins fly only when the owner is someone
    // else and the node has a building. An event value that the pawn does not handle must change
    // nothing visible.
    const Case cases[] = {
        {"for sale", Into(1, ptm::ForSaleBuild), "购  买", nullptr, false, true, nullptr},
        {"casino", Into(1, ptm::ShowBtn, ptm::Casino), "赌  场", nullptr, false, true, nullptr},
        {"show on a house", Into(1, ptm::ShowBtn), "", nullptr, false, true, nullptr},
        {"rent to another", Into(1, ptm::PayRent), "房东\n150", nullptr, true, true, nullptr},
        {"one's own house", with(Into(1, ptm::PayRent), [](auto& r) { r.set_owner(kMyDBID); }), "房东\n150", nullptr,
         false, true, nullptr},
        {"rent without a building", Into(6, ptm::PayRent), nullptr, nullptr, false, true, nullptr},
        {"forced stop", Into(1, ptm::ForceStop, ptm::Trap), nullptr, nullptr, false, false, nullptr},
        {"fine",
         with(Into(1, ptm::Fine, ptm::Trap), [](auto& r) { r.set_content("罚款{0}元"), r.set_paymoney(12.9f); }),
         nullptr, "罚款12元", false, true, nullptr},
        {"reward",
         with(Into(1, ptm::Reward, ptm::Opportunity), [](auto& r) { r.set_content("奖励{0}"), r.set_reward(300.7f); }),
         nullptr, "奖励300", false, true, "reward.mp3"},
        {"reward with a broken text",
         with(Into(1, ptm::Reward, ptm::Opportunity), [](auto& r) { r.set_content("奖励{1"), r.set_reward(3); }),
         nullptr, "奖励{1", false, true, "reward.mp3"},
        {"nothing", Into(1, ptm::NoneNodeEvent, ptm::None), nullptr, nullptr, false, true, nullptr},
        {"unknown event",
         with(Into(1, ptm::NoneNodeEvent), [](auto& r) { r.set_event(static_cast<ptm::ENodeEvent>(4)); }), nullptr,
         nullptr, false, true, nullptr},
    };
    PlayerEntity* pawn = Show(0, true);
    ASSERT_NE(pawn, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One pawn serves all the cases, so whatever the last one left behind is undone first; a
        // forced stop, for example, leaves canMove false.
        m_Button->Hide();
        pawn->canMove = true;
        // Without this the pawn would drop the answer as one it is not waiting for.
        pawn->waitNodeInfo = c.Resp->nodeid();
        // A new capture for each case keeps earlier sounds from counting.
        LogCapture log;
        Answer(c.Resp);
        // Every accepted answer clears the wait, even one whose event does nothing.
        EXPECT_EQ(pawn->waitNodeInfo, 0);
        EXPECT_EQ(ButtonShown(), c.Caption != nullptr);
        if (c.Caption != nullptr) {
            EXPECT_EQ(Caption(), c.Caption);
        }
        EXPECT_EQ(BoxText(), c.Box != nullptr ? c.Box : "");
        EXPECT_EQ(CoinsFlew(log), c.Coins);
        EXPECT_EQ(pawn->CanMove(), c.CanMove);
        if (c.Sound != nullptr) {
            EXPECT_TRUE(Sounded(log, c.Sound));
        }
        // Closes the box for the next case. This comes after the coin check because OK on a fine
        // starts the coins itself.
        if (BoxShown()) {
            ASSERT_TRUE(ClickOk());
        }
    }
}

// Paying is tied to the OK button: the fine's answer only opens the box, and the coins start on
// the click.
TEST_F(PlayerEntityTest, TheFinesOkStartsTheCoinsAndItsCloseButtonDoesNot) {
    PlayerEntity* pawn = Show(0, true);
    ASSERT_NE(pawn, nullptr);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "ok" : "close");
        pawn->waitNodeInfo = 4;
        auto fine = Into(4, ptm::Fine, ptm::Trap);
        fine->set_content("你踩到了陷阱,罚款{0}");
        fine->set_paymoney(200);
        Answer(fine);
        ASSERT_EQ(BoxText(), "你踩到了陷阱,罚款200");
        // Opened after the box is up, so it records what the click causes and nothing before it.
        LogCapture log;
        ASSERT_TRUE(ok ? ClickOk() : ClickClose());
        EXPECT_FALSE(BoxShown());
        EXPECT_EQ(CoinsFlew(log), ok);
        // A tenth of a second in, the coins are still on their way and can be counted.
        engine::Engine::RunFor(0.1);
        EXPECT_EQ(CoinsFlying() > 0, ok);
        // Lets the coins of the OK round land, so that the close round starts with none in flight.
        engine::Engine::RunFor(3.0);
    }
}

// An awaited id of 0 is also the state of waiting for nothing, so answers for node 0 match again
// and again, while another node's answer is used up by the first match.
TEST_F(PlayerEntityTest, OnlyTheAwaitedNodeIsAnsweredOnceExceptNodeZero) {
    PlayerEntity* pawn = Show(0, true);
    ASSERT_NE(pawn, nullptr);
    // Node 0 is a real node: while nothing else is awaited its answers are taken.
    for (int i = 0; i < 2; ++i) {
        Answer(Into(0, ptm::ForSaleBuild));
        EXPECT_TRUE(ButtonShown()) << i;
        m_Button->Hide();
    }

    // Starting from node 2, 3 steps end on node 5, which becomes the awaited node once the walk is
    // over.
    pawn->MoveTo(2, 3);
    EXPECT_TRUE(pawn->IsMoving);
    ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving; }));
    EXPECT_EQ(pawn->waitNodeInfo, 5);
    ASSERT_TRUE(AwaitSent(ptm::Cmd_IntoNodeReq, 1));
    EXPECT_EQ(Sent<ptm::IntoNodeReq>(ptm::Cmd_IntoNodeReq).back().nodeid(), 5);

    // Neither a neighbour nor node 0 may get through while node 5 is awaited.
    Answer(Into(4, ptm::ForSaleBuild));
    Answer(Into(0, ptm::ForSaleBuild));
    EXPECT_FALSE(ButtonShown());
    EXPECT_EQ(pawn->waitNodeInfo, 5);
    Answer(Into(5, ptm::ForceStop, ptm::Trap));
    EXPECT_FALSE(pawn->CanMove());
    // Set back by hand so that a second forced stop, if it were taken, would show as false again.
    pawn->canMove = true;
    Answer(Into(5, ptm::ForceStop, ptm::Trap));
    EXPECT_TRUE(pawn->CanMove()) << "a second answer for the node is ignored";
}

// The die's cover counts the stop's seconds down, then waits, however long, for the server's word.
TEST_F(PlayerEntityTest, AForcedStopIsReleasedOnlyByItsOwnDoneNotice) {
    engine::GameObject* coverObject = engine::GameObject::CreateUI("StopCover");
    auto* cover = coverObject->AddComponent<UIStopCountdown>();
    cover->secondsLab =
        engine::GameObject::CreateUI("Seconds", coverObject->GetTransform())->AddComponent<engine::Text>();
    PlayerEntity* pawn = Show(1, true);
    ASSERT_NE(pawn, nullptr);
    EXPECT_FALSE(coverObject->ActiveSelf());
    pawn->waitNodeInfo = 1;
    auto stop = Into(1, ptm::ForceStop, ptm::Trap);
    stop->set_time(3);
    Answer(stop);
    EXPECT_FALSE(pawn->CanMove());
    EXPECT_TRUE(coverObject->ActiveSelf());
    EXPECT_EQ(cover->secondsLab->GetText(), "3");
    engine::Engine::RunFor(1.05);
    EXPECT_EQ(cover->secondsLab->GetText(), "2");
    engine::Engine::RunFor(60.0);
    EXPECT_EQ(cover->secondsLab->GetText(), UIStopCountdown::WaitMark);
    for (const ptm::ENodeEvent other : {ptm::Fine, ptm::Reward, ptm::NoneNodeEvent}) {
        Deliver(ptm::Cmd_EventDoneNotify, Msg<ptm::EventDoneNotify>([&](auto& m) { m.set_event(other); }));
        EXPECT_FALSE(pawn->CanMove()) << other;
        EXPECT_TRUE(cover->Holding()) << other;
    }
    Deliver(ptm::Cmd_EventDoneNotify, Msg<ptm::EventDoneNotify>([](auto& m) { m.set_event(ptm::ForceStop); }));
    EXPECT_TRUE(pawn->CanMove());
    EXPECT_FALSE(coverObject->ActiveSelf());
}

// Marks come from what the client learns: the owner a landing names (until the ownership the server gives
// ends), the local player's own purchase (ten minutes, with a star), a pawn in view paying exactly a free
// house's price where it stands; a house found for sale loses its mark.
TEST_F(PlayerEntityTest, OwnershipMarksFollowLandingsPurchasesSeenPurchasesAndExpiries) {
    PlayerEntity* pawn = Show(1, true);
    ASSERT_NE(pawn, nullptr);
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    auto rent = Into(1, ptm::PayRent);
    rent->set_time(now.count() + 120);
    pawn->waitNodeInfo = 1;
    Answer(rent);
    EXPECT_EQ(Mark(1), (std::pair{PawnLook::ColorOf(7), false}));
    ASSERT_NE(m_Houses->OwnerOf(1), nullptr);
    EXPECT_EQ(m_Houses->OwnerOf(1)->Name, "房东");

    PlayerData::Instance()->Propertys.GridNode = 2;
    Deliver(ptm::Cmd_BuyHouseResp, Msg<ptm::BuyHouseResp>([](auto& m) { m.set_ownername("我"), m.set_rent(120); }));
    EXPECT_EQ(Mark(2), (std::pair{PawnLook::ColorOf(kMyDBID), true}));
    Deliver(ptm::Cmd_BuyHouseResp, Msg<ptm::BuyHouseResp>([](auto& m) { m.set_err(ptm::MoneyNotEnough); }));
    EXPECT_EQ(m_Houses->Owners().size(), 2u) << "a failed purchase marks nothing";

    // A pawn in view: its rent, a drop while it walks and a drop on a node without a house are no purchase.
    auto property = std::make_shared<PawnProperty>();
    property->GridNode = 3;
    property->IsIntoNode = true;
    property->StockID = 77;
    property->Name = "电脑1";
    const int id = EntityIDMap::GetNewID(901);
    GameEntry::Entity->ShowEntity<PawnEntity>(id, kRoleAsset, "PawnEntityGroup",
                                              PawnInitParam({}, property, "PlayerAI"));
    ASSERT_TRUE(RunUntil([&] { return Logic<PawnEntity>(id) != nullptr; }));
    property->DoCallback("Money", 850.0f, 1000.0f);
    EXPECT_FALSE(Mark(3).has_value());
    property->DoCallback("Money", 400.0f, 1000.0f);
    EXPECT_EQ(Mark(3), (std::pair{PawnLook::ColorOf(77), false}));

    // The server's end for the landed house, ten minutes for the bought ones.
    engine::Engine::RunFor(121.0);
    EXPECT_FALSE(Mark(1).has_value());
    EXPECT_TRUE(Mark(2).has_value());
    pawn->waitNodeInfo = 3;
    Answer(Into(3, ptm::ForSaleBuild));
    EXPECT_FALSE(Mark(3).has_value()) << "found for sale: its ownership ended unseen";
    engine::Engine::RunFor(480.0);
    EXPECT_FALSE(Mark(2).has_value());
    EXPECT_TRUE(m_Houses->Owners().empty());
}

// The ring at a glance: a square per node, owned houses in their owner's colour, every pawn a dot in its
// player's colour with the local one drawn last; a press enlarges it and another puts it back.
TEST_F(PlayerEntityTest, TheRingMapShowsEveryNodeOwnedHouseAndPawn) {
    engine::GameObject* mapObject = engine::GameObject::CreateUI("RingMap");
    auto* map = mapObject->AddComponent<UIRingMap>();
    map->area = static_cast<engine::RectTransform*>(
        engine::GameObject::CreateUI("Area", mapObject->GetTransform())->GetTransform());
    map->area->SetSizeDelta({300.0f, 300.0f});
    PlayerData::Instance()->Propertys.StockID = kMyDBID;
    PlayerEntity* pawn = Show(1, true);
    ASSERT_NE(pawn, nullptr);
    auto property = std::make_shared<PawnProperty>();
    property->GridNode = 5;
    property->StockID = 77;
    const int id = EntityIDMap::GetNewID(902);
    GameEntry::Entity->ShowEntity<PawnEntity>(id, kRoleAsset, "PawnEntityGroup",
                                              PawnInitParam({}, property, "PlayerAI"));
    ASSERT_TRUE(RunUntil([&] { return Logic<PawnEntity>(id) != nullptr; }));
    m_Houses->SetOwner(3, 77, "电脑1");
    engine::Engine::RunFrames(2);

    ASSERT_EQ(map->NodeSquares().size(), 8u);
    EXPECT_EQ(map->NodeSquares().at(3)->GetColor(), PawnLook::ColorOf(77));
    EXPECT_NE(map->NodeSquares().at(2)->GetColor(), PawnLook::ColorOf(77));
    std::vector<engine::Image*> shown;
    for (engine::Image* dot : map->PawnDots()) {
        if (dot->GetGameObject()->ActiveSelf()) {
            shown.push_back(dot);
        }
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->GetColor(), PawnLook::ColorOf(77));
    EXPECT_EQ(shown[1]->GetColor(), PawnLook::ColorOf(kMyDBID));
    EXPECT_EQ(shown[1]->GetRectTransform()->AnchoredPosition(),
              map->MapPoint(pawn->GetTransform()->Position().x, pawn->GetTransform()->Position().z));
    // The houses' colours follow the table: an expiry or a sale clears the square.
    m_Houses->Clear(3);
    engine::Engine::RunFrames(1);
    EXPECT_NE(map->NodeSquares().at(3)->GetColor(), PawnLook::ColorOf(77));

    map->OnClickToggle();
    EXPECT_TRUE(map->Large());
    EXPECT_EQ(mapObject->GetTransform()->LocalScale().x, UIRingMap::LargeScale);
    map->OnClickToggle();
    EXPECT_EQ(mapObject->GetTransform()->LocalScale().x, 1.0f);
}

// Notices that do not depend on the awaited node: most cases open a box, a failed purchase stays
// silent, and money from another player appears as a red alert line.
TEST_F(PlayerEntityTest, RentPurchaseAndAdvertisementNotices) {
    PlayerEntity* pawn = Show(1, true);
    ASSERT_NE(pawn, nullptr);
    struct Case {
        const char* Name;
        int Id;
        std::shared_ptr<google::protobuf::Message> Msg;
        const char* Box;
        const char* Sound;
    };
    // Collected rent keeps its fraction, so 12.5 reads 12.5, and a message without an amount still
    // opens a box with 0. At the limit the error text replaces the amount although money is set,
    // and the reward sound plays all the same.
    const Case cases[] = {
        {"rent collected", ptm::Cmd_PlayerRentResp, Msg<ptm::PlayerRentResp>([](auto& m) { m.set_money(12.5f); }),
         "获得房租收入12.5", nullptr},
        {"no rent", ptm::Cmd_PlayerRentResp, Msg<ptm::PlayerRentResp>([](auto&) {}), "获得房租收入0", nullptr},
        {"ad reward", ptm::Cmd_AdRewardResp, Msg<ptm::AdRewardResp>([](auto& m) { m.set_money(1000); }), "获得1000资金",
         "reward.mp3"},
        {"ad limit", ptm::Cmd_AdRewardResp, Msg<ptm::AdRewardResp>([](auto& m) {
             m.set_err(ptm::AdRewardLimit);
             m.set_money(1000);
         }),
         "今日奖励已到上限", "reward.mp3"},
        {"failed purchase", ptm::Cmd_BuyHouseResp,
         Msg<ptm::BuyHouseResp>([](auto& m) { m.set_err(ptm::MoneyNotEnough), m.set_ownername("我"); }), nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LogCapture log;
        Deliver(c.Id, c.Msg);
        EXPECT_EQ(BoxText(), c.Box != nullptr ? c.Box : "");
        EXPECT_EQ(Sounded(log, "reward.mp3"), c.Sound != nullptr);
        if (BoxShown()) {
            ASSERT_TRUE(ClickOk());
        }
    }

    // A purchase that went through turns the purchase button into the owner's label.
    pawn->waitNodeInfo = 1;
    Answer(Into(1, ptm::ForSaleBuild));
    const std::string before = Caption();
    EXPECT_EQ(before, "购  买");
    LogCapture log;
    Deliver(ptm::Cmd_BuyHouseResp, Msg<ptm::BuyHouseResp>([](auto& m) {
                m.set_ownername("我");
                m.set_rent(120);
            }));
    // The label after a purchase writes the rent with two decimals, unlike the rent label from a
    // node answer, which reads 150.
    EXPECT_EQ(Caption(), "我\n120.00");
    EXPECT_TRUE(Sounded(log, "reward.mp3"));

    Deliver(ptm::Cmd_MoneyFromOtherNotify, Msg<ptm::MoneyFromOtherNotify>([](auto& m) {
                m.set_othername("乙方");
                m.set_money(120);
            }));
    // The whole list is compared, so none of the earlier notices may have left an alert.
    EXPECT_EQ(Alerts(), std::vector<std::string>{"获得乙方交的房租120"});
    EXPECT_FALSE(BoxShown());
}

TEST_F(PlayerEntityTest, DeathAndBankruptcy) {
    PlayerEntity* pawn = Show(5, true);
    ASSERT_NE(pawn, nullptr);
    // The arguments are the property's name, its new value and its old one. Freezing is a change
    // of state that must not count as death.
    pawn->OnPropertyChange("State", std::uint32_t{ptm::FrozenStatus}, std::uint32_t{ptm::NormalStatus});
    // The HUD counts its money display to the new money.
    PlayerData::Instance()->Propertys.Money = 1234.9f;
    pawn->OnPropertyChange("Money", 1234.9f, 5000.0f);
    // Leaves time for the display to finish counting. It ends on the rounded amount, 1234.9 as
    // 1235, whereas fines are cut.
    engine::Engine::RunFor(1.1);
    EXPECT_EQ(m_Hud->moneyLab->GetText(), "1235");
    EXPECT_TRUE(pawn->bLive);
    EXPECT_TRUE(m_DeadBy.empty());
    pawn->OnPropertyChange("State", std::uint32_t{ptm::DeadStatus}, std::uint32_t{ptm::NormalStatus});
    engine::Engine::RunFrames(1);
    EXPECT_FALSE(pawn->bLive);
    EXPECT_FALSE(pawn->IsLive());
    // Exactly one death event, sent by the pawn itself; the change to frozen must not have added
    // one.
    EXPECT_EQ(m_DeadBy, std::vector<const void*>{pawn});
    pawn->SetLive();
    EXPECT_TRUE(pawn->bLive);

    LogCapture log;
    Deliver(ptm::Cmd_BrokenNotify, std::make_shared<ptm::BrokenNotify>());
    // The bankruptcy box appears with a delay of about one second: it is absent after 0.9 and
    // there after a total of 1.05.
    engine::Engine::RunFor(0.9);
    EXPECT_FALSE(BoxShown());
    engine::Engine::RunFor(0.15);
    EXPECT_EQ(BoxText(), "你已破产，请重新开始");
    EXPECT_TRUE(Sounded(log, "broken"));
    // Without a close button, OK is the way out of this box, and it is OK that moves the pawn.
    EXPECT_FALSE(m_Box->IsCloseBtnShown());
    // Until the click the pawn stays on node 5; afterwards it is placed on node 0 at once.
    EXPECT_NE(pawn->GetTransform()->Position(), GridMap::Instance()->GetNodePosition(0));
    ASSERT_TRUE(ClickOk());
    EXPECT_EQ(pawn->GetTransform()->Position(), GridMap::Instance()->GetNodePosition(0));
    engine::Engine::RunFrames(3);
    // The pawn was shown as already on its node, so the list must be empty for the whole test, not
    // just since the restart.
    EXPECT_TRUE(SentBodies(ptm::Cmd_IntoNodeReq).empty()) << "no walk, no request";
}

TEST_F(PlayerEntityTest, PathMarkersStandOnTheNodesAheadUpToTheTarget) {
    engine::GameObject* holder = engine::GameObject::Create("PreAsset");
    engine::GameObject* marker = engine::GameObject::Create("PathMarker");
    // The marker is registered before the pawn is shown, so that ShowPath finds an object to copy.
    holder->AddComponent<PreAsset>()->PathNodeEffect = marker;
    PlayerEntity* pawn = Show(2, true);
    ASSERT_NE(pawn, nullptr);
    const auto markers = [marker] {
        std::vector<glm::vec3> at;
        engine::GameObject::ForEachLive(true, [&](engine::GameObject& o) {
            // The copies keep the name of the original, which is left out by address.
            if (o.Name() == "PathMarker" && &o != marker) {
                at.push_back(o.GetTransform()->Position());
            }
            return true;
        });
        return at;
    };
    // A target on the pawn's own node 2 or behind it places no markers; the path is not led round
    // the ring.
    pawn->ShowPath(2);
    pawn->ShowPath(1);
    EXPECT_TRUE(markers().empty());
    pawn->ShowPath(5);
    std::vector<glm::vec3> expected;
    for (int id : {3, 4, 5}) {
        const GridMapNode* node = GridMap::Instance()->GetNode(id);
        // The node's Y is the world's z. The markers float at a height of 0.2, on nodes 3, 4 and 5
        // in that order, with none on the start.
        expected.push_back({node->X, 0.2f, node->Y});
    }
    EXPECT_EQ(markers(), expected);
}

} // namespace
} // namespace rb
