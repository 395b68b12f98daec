#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/GridMap.h"
#include "board/PlayerEntity.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/StageLoader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "framework/event/EventComponent.h"
#include "framework/objectpool/ObjectPoolComponent.h"
#include "framework/procedure/ProcedureManager.h"
#include "framework/scene/SceneComponent.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "net/EventHelper.h"
#include "ui/GameUIComponents.h"
#include "ui/MessageBox.h"
#include "ui/UIGame.h"
#include "world/EntityAOIMgr.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/ProcedureGame.h"
#include "world/WorldFixture.h"

namespace rb {
namespace {

using engine::LogLevel;

// The local player's server id, stored in PlayerData by SetUp.
constexpr std::uint64_t kLocal = 1000;

// The game procedure entered as the login enters it, with the shipped game scene and message box.
class ProcedureGameTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        RegisterGameUIComponents();
        GameEntry::Scene = m_Framework->AddComponent<framework::SceneComponent>();
        GameEntry::ObjectPool = m_Framework->AddComponent<framework::ObjectPoolComponent>();
        engine::GameObject* start = engine::GameObject::Create("InitCamera");
        GameEntry::InitCamera = start->AddComponent<engine::Camera>();
        engine::GameObject* box = engine::StageLoader::LoadTemplate("Assets/ProjectRes/UI/MessageBox.mold");
        // The loaded template serves only as the source of a copy. It is destroyed afterwards, and
        // the tests use the copy through MessageBox::Instance().
        ASSERT_NE(box, nullptr);
        engine::Object::Instantiate(box);
        engine::Object::Destroy(box);
        PlayerData::Instance()->EntityId = kLocal;
        // Any node other than 0 would do: it tells a pawn placed by the player's record from one
        // left at the default.
        PlayerData::Instance()->Propertys.GridNode = 4;

        std::vector<std::unique_ptr<framework::ProcedureBase>> procedures;
        procedures.push_back(std::make_unique<ProcedureGame>());
        m_Procedures = std::make_unique<framework::ProcedureManager>();
        ASSERT_TRUE(m_Procedures->Initialize(std::move(procedures)));
        engine::Engine::AddHook(engine::FramePhase::AfterLate, [this] {
            // The hook stays registered after TearDown has reset the manager, so it must cope with
            // a null pointer.
            if (m_Procedures) {
                m_Procedures->Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
            }
        });
        // Listens for the trade event that the procedure passes on, which lets the tests count
        // forwarded trades.
        GameEntry::Event->Subscribe(Constant::EventDef::DealStockResp,
                                    [this](const void*, const framework::GameEventArgs& e) {
                                        m_Deals.push_back(EventHelper::GetUserData<ptm::DealStockResp>(e));
                                    });
    }
    // The manager goes first, while the components it works with still exist. GameCamera is static
    // and would otherwise carry over into the next test.
    void TearDown() override {
        m_Procedures.reset();
        ProcedureGame::GameCamera = nullptr;
        WorldFixture::TearDown();
    }

    ProcedureGame& Game() const { return *m_Procedures->GetProcedure<ProcedureGame>(); }
    // Enters the procedure and runs until the game scene has loaded.
    void Enter() {
        ASSERT_TRUE(m_Procedures->StartProcedure<ProcedureGame>());
        // EntityManager() stays null until the scene is ready, so it serves as the signal. A
        // failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(RunUntil([&] { return Game().EntityManager() != nullptr; }));
    }
    static void Deliver(int id, std::shared_ptr<google::protobuf::Message> message) {
        GameEntry::Event->Fire(nullptr, std::make_shared<EventArgs>(id, std::any(std::move(message))));
        engine::Engine::RunFrames(3);
    }
    static void DeliverEnterCellOk(std::uint64_t entityId) {
        auto ok = std::make_shared<ptm::EnterCellOk>();
        ok->set_entityid(entityId);
        // An x of 99 matches no position the tests expect, so a pawn placed by the message would
        // be noticed.
        ok->mutable_pos()->set_x(99.0f);
        Deliver(ptm::Cmd_EnterCellOk, ok);
    }
    static void DeliverDeal(int err, std::uint64_t stock, int count) {
        auto deal = std::make_shared<ptm::DealStockResp>();
        // err is a plain int so that a value without a name in the enum can be sent too.
        deal->set_err(static_cast<ptm::ESrvErrCode>(err));
        deal->set_stockid(stock);
        deal->mutable_stock()->set_stockid(stock);
        deal->mutable_stock()->set_count(count);
        Deliver(ptm::Cmd_DealStockResp, deal);
    }
    static std::string BoxText() {
        // A missing box and a hidden one both give an empty string, so an empty result means that
        // no message is on screen.
        const UIMsgBox* box = MessageBox::Instance() != nullptr ? MessageBox::Instance()->msgBox : nullptr;
        return box != nullptr && box->IsShow() ? box->param.Content : std::string();
    }

    std::unique_ptr<framework::ProcedureManager> m_Procedures;
    std::vector<std::shared_ptr<ptm::DealStockResp>> m_Deals;
    // Constructed with the fixture, before SetUp runs, so it also catches what is logged while the
    // scene loads.
    engine::LogCapture m_Log;
};

TEST_F(ProcedureGameTest, TheGameSceneLoadsAndTheCellIsAskedFor) {
    Enter();
    // The start camera is switched off once the game scene brings its own.
    EXPECT_FALSE(GameEntry::InitCamera->GetGameObject()->ActiveSelf());
    ASSERT_NE(ProcedureGame::GameCamera.Get(), nullptr);
    EXPECT_EQ(ProcedureGame::GameCamera->GetGameObject()->Name(), "GameCamera");
    ASSERT_NE(GridMap::Instance(), nullptr);
    // No channel here: the request is refused by name, which shows it was made.
    EXPECT_TRUE(m_Log.Contains(LogLevel::Error, "ClientAPI: no network channel main for message " +
                                                    std::to_string(ptm::Cmd_EnterCellReq)));
}

TEST_F(ProcedureGameTest, EnterCellOkShowsTheLocalPawnUnderThePlayersOwnId) {
    Enter();
    // The message names 555, yet the pawn is mapped under PlayerData's id 1000 and 555 stays
    // unmapped.
    DeliverEnterCellOk(555);
    auto* pawn = dynamic_cast<PlayerEntity*>(Game().GetPawnEntity(kLocal));
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(PlayerData::Instance()->Entity, pawn);
    EXPECT_EQ(Game().GetPawnEntity(555), nullptr);
    EXPECT_EQ(pawn->Id(), 1);
    EXPECT_EQ(pawn->GetGameObject()->Name(), "Role-1");
    EXPECT_EQ(pawn->Property.get(), &PlayerData::Instance()->Propertys);
    EXPECT_EQ(pawn->EntityType, "Player");
    EXPECT_EQ(pawn->GetGameObject()->Tag(), "Player");
    // The pawn stands on node 4 from the player's record, not at the x of 99 in the message.
    EXPECT_EQ(pawn->GetTransform()->Position(), GridMap::Instance()->GetNodePosition(4));

    // A second one shows a second pawn and moves the player's id to it.
    DeliverEnterCellOk(kLocal);
    EXPECT_EQ(EntityIDMap::GetID(kLocal), 2);
    EXPECT_EQ(Game().GetPawnEntity(kLocal)->Id(), 2);
    EXPECT_NE(Logic<PawnEntity>(1), nullptr);
}

TEST_F(ProcedureGameTest, DiceResultsWalkThePawnsTheyName) {
    Enter();
    DeliverEnterCellOk(kLocal);
    auto dice = std::make_shared<ptm::ThrowDiceResp>();
    dice->set_entityid(kLocal);
    // Start 4 plus 3 steps ends on node 7, the last entry of the path.
    dice->set_start(4);
    dice->set_steps(3);
    Deliver(ptm::Cmd_ThrowDiceResp, dice);
    PawnEntity* pawn = Game().GetPawnEntity(kLocal);
    ASSERT_NE(pawn, nullptr);
    EXPECT_TRUE(pawn->IsMoving);
    ASSERT_FALSE(pawn->pathNodes.empty());
    EXPECT_EQ(pawn->pathNodes.back().ID, 7);
    ASSERT_TRUE(RunUntil([&] { return !pawn->IsMoving; }));
    const glm::vec3 offset = pawn->GetTransform()->Position() - GridMap::Instance()->GetNodePosition(7);
    // Only x and z are measured, so a height difference between pawn and node does not count.
    EXPECT_LE(std::hypot(offset.x, offset.z), PawnEntity::ReachDistance);
}

TEST_F(ProcedureGameTest, OnlyTheLocalPlayersDieReachesTheHud) {
    Enter();
    DeliverEnterCellOk(kLocal);
    engine::GameObject* form = engine::GameObject::CreateUI("UIGame");
    auto* ring = engine::GameObject::CreateUI("CoolDown", form->GetTransform())->AddComponent<engine::Image>();
    // The ring starts inactive, so finding it active later means that a throw switched it on.
    ring->GetGameObject()->SetActive(false);
    auto* hud = form->AddComponent<UIGame>();
    hud->cdComp = ring;
    ASSERT_EQ(UIGame::Instance(), hud);
    // The stranger goes first: the ring must still be off after 77 and come on only with the
    // player's own throw. In the reverse order it would already be on when 77 is checked.
    for (const std::uint64_t id : {std::uint64_t{77}, kLocal}) {
        auto dice = std::make_shared<ptm::ThrowDiceResp>();
        dice->set_entityid(id);
        dice->set_start(4);
        dice->set_steps(2);
        Deliver(ptm::Cmd_ThrowDiceResp, dice);
        // The cooldown ring runs for the local player's throw only.
        EXPECT_EQ(ring->GetGameObject()->ActiveSelf(), id == kLocal) << id;
    }
    EXPECT_TRUE(Game().GetPawnEntity(kLocal)->IsMoving);
}

TEST_F(ProcedureGameTest, LeavingTheCellClearsTheSceneAndEveryHandler) {
    Enter();
    DeliverEnterCellOk(kLocal);
    ASSERT_NE(Game().GetPawnEntity(kLocal), nullptr);
    // The reply carries no data; its arrival alone makes the procedure hide the pawns, unload the
    // scene, drop its entity manager and clear the id map.
    Deliver(ptm::Cmd_ExitCellResp, std::make_shared<ptm::ExitCellResp>());
    EXPECT_EQ(GameEntry::Entity->EntityCount(), 0);
    EXPECT_TRUE(GameEntry::Scene->GetLoadedSceneAssetNames().empty());
    EXPECT_EQ(Game().EntityManager(), nullptr);
    EXPECT_EQ(EntityIDMap::GetID(kLocal), 0);
    // Nothing listens any more.
    DeliverEnterCellOk(kLocal);
    EXPECT_EQ(GameEntry::Entity->EntityCount(), 0);
    // With the map cleared, 1 is the next local id, so a handler left behind would show up as
    // entity 1 being loaded.
    EXPECT_FALSE(GameEntry::Entity->IsLoadingEntity(1));
}

TEST_F(ProcedureGameTest, HoldingsAreReplacedByEachReply) {
    Enter();
    auto holdings = std::make_shared<ptm::PlayerStockResp>();
    // Counts are ten times the id, and only 9 is marked broken, so a mix-up between items would be
    // visible.
    for (std::uint64_t id : {3, 9}) {
        ptm::PlayerStockItem* item = holdings->add_items();
        item->set_stockid(id);
        item->set_count(static_cast<int>(id) * 10);
        item->set_isbroken(id == 9);
    }
    Deliver(ptm::Cmd_PlayerStockResp, holdings);
    // A reference to the optional itself, so the checks after the second reply see the new state.
    const auto& stocks = PlayerData::Instance()->Stocks;
    ASSERT_TRUE(stocks.has_value());
    ASSERT_EQ(stocks->size(), 2u);
    EXPECT_EQ(stocks->at(3).count(), 30);
    EXPECT_TRUE(stocks->at(9).isbroken());

    Deliver(ptm::Cmd_PlayerStockResp, std::make_shared<ptm::PlayerStockResp>());
    // An empty reply leaves an empty map, not a missing one: having no holdings is distinct from
    // not having been told yet.
    ASSERT_TRUE(stocks.has_value());
    EXPECT_TRUE(stocks->empty());
}

TEST_F(ProcedureGameTest, ATradeErrorIsShownByNameAndASuccessIsStoredAndPassedOn) {
    Enter();
    // Before any holdings reply a successful trade starts the holdings.
    DeliverDeal(ptm::NoneError, 5, 2);
    ASSERT_TRUE(PlayerData::Instance()->Stocks.has_value());
    EXPECT_EQ(PlayerData::Instance()->Stocks->at(5).count(), 2);
    ASSERT_EQ(m_Deals.size(), 1u);
    ASSERT_NE(m_Deals[0], nullptr);
    EXPECT_EQ(m_Deals[0]->stockid(), 5u);
    EXPECT_EQ(BoxText(), "");

    for (const auto& [err, text] : std::vector<std::pair<int, std::string>>{
             {ptm::MoneyNotEnough, "MoneyNotEnough"}, {8, "8"}, {ptm::NoStock, ProcedureGame::NoStockText}}) {
        DeliverDeal(err, 5, 7);
        EXPECT_EQ(BoxText(), text);
        MessageBox::Instance()->msgBox->OnClickClose();
    }
    EXPECT_EQ(PlayerData::Instance()->Stocks->at(5).count(), 2);
    EXPECT_EQ(m_Deals.size(), 1u);
}

} // namespace
} // namespace rb
