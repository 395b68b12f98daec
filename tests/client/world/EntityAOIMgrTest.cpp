#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baseMsg.pb.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "framework/event/EventComponent.h"
#include "game.pb.h"
#include "login/PlayerData.h"
#include "net/EventArgs.h"
#include "server/game/PropertyBlob.h"
#include "wireOrder.pb.h"
#include "world/AIEntity.h"
#include "world/EntityAOIMgr.h"
#include "world/EntityIDMap.h"
#include "world/PawnEntity.h"
#include "world/PawnInitParam.h"
#include "world/WorldFixture.h"

namespace rb {
namespace {

using engine::LogLevel;

// The server id of the local player: SetUp writes it to PlayerData, so a message carrying it
// concerns the player's own pawn.
constexpr std::uint64_t kLocal = 1000;

// Both message kinds carry properties as a count beside packed bytes, so callers must send Num()
// and Data() of the same blob.
server::PropertyBlob Blob(const std::string& name, std::uint32_t node) {
    server::PropertyBlob blob;
    blob.AddString("Name", name);
    blob.AddUInt32("GridNode", node);
    return blob;
}

// An area-of-interest value: the enter flag, then the record.
std::string Enter(std::uint64_t id, const std::string& type, std::uint32_t node) {
    ptm::EnterAOI aoi;
    aoi.set_entityid(id);
    aoi.set_entitytype(type);
    const server::PropertyBlob blob = Blob("p" + std::to_string(id), node);
    aoi.set_propnum(blob.Num());
    aoi.set_properties(blob.Data());
    // The board puts node n at x = n for 0 to 7, so 40 lies off every node and shows up at once if
    // a pawn is placed by the message instead of its node.
    aoi.mutable_pos()->set_x(40.0f);
    return std::string(1, '\x01') + aoi.SerializeAsString();
}

// The flag byte is zero and only the id is filled in. The count constructor of std::string is
// needed here, since the literal "\x00" would convert to an empty string and lose the flag.
std::string Leave(std::uint64_t id) {
    ptm::EnterAOI aoi;
    aoi.set_entityid(id);
    return std::string(1, '\x00') + aoi.SerializeAsString();
}

class EntityAOIMgrTest : public test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        MakeBoard(8);
        PlayerData::Instance()->EntityId = kLocal;
        m_Mgr = std::make_unique<EntityAOIMgr>();
        engine::Engine::RunFrames(1);
    }
    // Undoes SetUp in reverse: the manager was built last on the fixture's world, so it goes
    // before that world is torn down.
    void TearDown() override {
        m_Mgr.reset();
        WorldFixture::TearDown();
    }

    // Fires the message as the channel does, and runs until the entity manager has shown what it asked for.
    static void Deliver(int id, std::shared_ptr<google::protobuf::Message> message) {
        // std::any matches on the exact type, so the parameter type matters: what is stored is a
        // shared_ptr to the Message base, whichever concrete message the caller built.
        GameEntry::Event->Fire(nullptr, std::make_shared<EventArgs>(id, std::any(std::move(message))));
        engine::Engine::RunFrames(3);
    }
    static void DeliverAOIs(const std::vector<std::string>& values) {
        auto message = std::make_shared<ptm::wire::EntityAOISInOrder>();
        message->set_num(static_cast<std::uint32_t>(values.size()));
        int key = 0;
        for (const std::string& value : values) {
            auto* entry = message->add_data();
            // Keys count up from 1 in list order, so key order and wire order agree.
            entry->set_key(++key);
            entry->set_value(value);
        }
        Deliver(ptm::Cmd_EntityAOIS, message);
    }
    static void DeliverProps(std::uint64_t id, const server::PropertyBlob& blob) {
        auto sync = std::make_shared<ptm::PropsSyncClient>();
        sync->set_entityid(id);
        sync->set_num(blob.Num());
        sync->set_data(blob.Data());
        Deliver(ptm::Cmd_PropsSyncClient, sync);
    }
    static PawnEntity* PawnOf(std::uint64_t serverId) { return Logic<PawnEntity>(EntityIDMap::GetID(serverId)); }
    // The local pawn as the game procedure shows it: mapped under the player's id, sharing the player's record.
    static int ShowLocalPawn() {
        const int id = EntityIDMap::GetNewID(kLocal);
        GameEntry::Entity->ShowEntity<PawnEntity>(id, "Assets/ProjectRes/Entity/Role.mold", "PawnEntityGroup",
                                                  PawnInitParam({}, PlayerData::SharedPropertys(), "Player"));
        engine::Engine::RunFrames(3);
        return id;
    }

    std::unique_ptr<EntityAOIMgr> m_Mgr;
};

TEST_F(EntityAOIMgrTest, RecordsAreAppliedInWireOrderAndUnusableOnesSkipped) {
    // Only usable enter records take a local id: 7 gets 1, 8 gets 2 and 9 gets 3. The empty value,
    // the bare flag, the broken bytes and the Monster record take none, which is why the next new
    // id at the end is 4.
    DeliverAOIs({Enter(7, "Player", 3), "", std::string(1, '\x01'), "\x01\xff\xff\xff", Enter(8, "AIAgent", 5),
                 Enter(9, "PlayerAI", 6), Enter(10, "Monster", 1), Leave(7)});
    // 7 entered and left again before it had loaded.
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{7}), 0);
    // Hiding has to cover a load still under way. Otherwise pawn 1 would appear later with no
    // server id left to hide it by.
    EXPECT_EQ(GameEntry::Entity->GetEntity(1), nullptr);
    EXPECT_FALSE(GameEntry::Entity->IsLoadingEntity(1));

    auto* agent = dynamic_cast<AIEntity*>(PawnOf(8));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Id(), 2);
    EXPECT_EQ(agent->Property->Name, "p8");
    EXPECT_EQ(agent->EntityType, "AIAgent");
    // It stands on its node, not at the position the server sent.
    EXPECT_EQ(agent->GetTransform()->Position(), glm::vec3(5, 0, 0));
    // Type PlayerAI is shown as a plain PawnEntity; of the two computer-driven types here only
    // AIAgent gives an AIEntity.
    PawnEntity* computer = PawnOf(9);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(dynamic_cast<AIEntity*>(computer), nullptr);
    EXPECT_EQ(computer->Id(), 3);
    // Nothing was shown for the empty record, the undecodable one or the unknown type.
    EXPECT_EQ(GameEntry::Entity->EntityCount(), 2);
    EXPECT_EQ(EntityIDMap::GetNewID(), 4);
}

TEST_F(EntityAOIMgrTest, TheLocalPlayerIsNotShownFromARecordButALeaveHidesItsPawn) {
    // An enter record with the player's own id is dropped before an id is mapped, so nothing is
    // left behind in EntityIDMap either.
    DeliverAOIs({Enter(kLocal, "Player", 2)});
    EXPECT_EQ(GameEntry::Entity->EntityCount(), 0);
    EXPECT_EQ(EntityIDMap::GetID(kLocal), 0);

    const int local = ShowLocalPawn();
    ASSERT_NE(Logic<PawnEntity>(local), nullptr);
    // The leave has no such exception: it finds the pawn through the id map, hides it and removes
    // the mapping.
    DeliverAOIs({Leave(kLocal)});
    EXPECT_EQ(GameEntry::Entity->GetEntity(local), nullptr);
    EXPECT_EQ(EntityIDMap::GetID(kLocal), 0);
}

TEST_F(EntityAOIMgrTest, ASecondEnterWithoutLeaveShowsASecondPawnAndTheLeaveTakesOnlyTheNewer) {
    // The first enter maps 7 to local id 1, the second maps it to 2. Pawn 1 stays shown, but a
    // lookup by server id now finds only pawn 2.
    DeliverAOIs({Enter(7, "Player", 1)});
    DeliverAOIs({Enter(7, "Player", 4)});
    ASSERT_NE(Logic<PawnEntity>(1), nullptr);
    ASSERT_NE(Logic<PawnEntity>(2), nullptr);
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{7}), 2);

    DeliverAOIs({Leave(7)});
    EXPECT_EQ(GameEntry::Entity->GetEntity(2), nullptr);
    EXPECT_NE(Logic<PawnEntity>(1), nullptr);
    // GetID is overloaded by direction: an int is a local id and yields the server id, a
    // std::uint64_t is a server id and yields the local one. The explicit std::uint64_t{7} picks
    // the second.
    EXPECT_EQ(EntityIDMap::GetID(1), 7u);
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{7}), 0);
    // A second leave finds nothing to hide.
    DeliverAOIs({Leave(7)});
    EXPECT_NE(Logic<PawnEntity>(1), nullptr);

    // Destroying the manager forgets every id, and counting starts again.
    m_Mgr->Destroy();
    EXPECT_EQ(EntityIDMap::GetID(1), 0u);
    // Numbering restarts at 1 although a pawn with local id 1 is still shown.
    EXPECT_EQ(EntityIDMap::GetNewID(std::uint64_t{3}), 1);
    EXPECT_NE(Logic<PawnEntity>(1), nullptr) << "shown pawns stay for the scene clean-up";
}

TEST_F(EntityAOIMgrTest, PropertiesReachThePlayerRecordBeforeItsPawnIsShownAndThePawnAfter) {
    engine::LogCapture log;
    // No pawn is mapped for the player yet, so the values go straight into PlayerData's record.
    DeliverProps(kLocal, Blob("甲", 3));
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "甲");
    EXPECT_EQ(PlayerData::Instance()->Propertys.GridNode, 3u);

    // 77 is neither the local player nor a mapped pawn, so the update is dropped with a warning.
    DeliverProps(77, Blob("乙", 1));
    EXPECT_EQ(log.Texts(LogLevel::Warning), std::vector<std::string>{"entity is null 77"});

    // The record already says node 3, so the pawn appears at x = 3. It shares the record instead
    // of copying it, so a later update shows in both.
    const int local = ShowLocalPawn();
    auto* pawn = Logic<PawnEntity>(local);
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(pawn->GetTransform()->Position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(pawn->Property.get(), &PlayerData::Instance()->Propertys);
    DeliverProps(kLocal, Blob("丙", 4));
    EXPECT_EQ(PlayerData::Instance()->Propertys.Name, "丙");

    DeliverAOIs({Enter(7, "Player", 1)});
    DeliverProps(7, Blob("丁", 2));
    ASSERT_NE(PawnOf(7), nullptr);
    EXPECT_EQ(PawnOf(7)->Property->Name, "丁");
    EXPECT_EQ(PawnOf(7)->Property->GridNode, 2u);
    // A property change does not move a pawn.
    EXPECT_EQ(PawnOf(7)->GetTransform()->Position(), glm::vec3(1, 0, 0));
    // Still the one warning for 77: every later update found its target.
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

TEST_F(EntityAOIMgrTest, DiceResultsWalkTheirPawnAndMovementUpdatesChangeNothing) {
    DeliverAOIs({Enter(7, "Player", 1), Enter(8, "Player", 6)});
    PawnEntity* walker = PawnOf(7);
    ASSERT_NE(walker, nullptr);

    // The update names x = 30, but the walker must stay at x = 1, since only dice results move
    // pawns.
    auto move = std::make_shared<ptm::MoveUpdate>();
    move->set_entityid(7);
    move->mutable_pos()->set_x(30.0f);
    Deliver(ptm::Cmd_MoveUpdate, move);
    EXPECT_EQ(walker->GetTransform()->Position(), glm::vec3(1, 0, 0));

    // 99 has no pawn, so its result must pass without effect. The results are handed to the
    // manager directly, not fired as events.
    for (std::uint64_t id : {std::uint64_t{7}, std::uint64_t{99}}) {
        ptm::ThrowDiceResp dice;
        dice.set_entityid(id);
        dice.set_start(1);
        dice.set_steps(2);
        m_Mgr->OnDiceResp(dice);
    }
    EXPECT_TRUE(walker->IsMoving);
    EXPECT_FALSE(PawnOf(8)->IsMoving);
    ASSERT_TRUE(RunUntil([&] { return !walker->IsMoving; }));
    // From node 1 two steps lead to node 3 at x = 3; a walk ends within ReachDistance of its node,
    // not exactly on it.
    EXPECT_NEAR(walker->GetTransform()->Position().x, 3.0f, PawnEntity::ReachDistance);
}

TEST_F(EntityAOIMgrTest, TheTestPawnStandsApartFromTheIdMap) {
    // TmpRole shows its pawn under the fixed local id 666 without asking the map for one, so 666
    // has no server id and the counter still starts at 1.
    m_Mgr->TmpRole();
    engine::Engine::RunFrames(3);
    auto* shadow = Logic<PawnEntity>(666);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->Property->Name, "影子");
    EXPECT_EQ(shadow->Property->RoleID, 1u);
    EXPECT_EQ(EntityIDMap::GetID(666), 0u);
    EXPECT_EQ(EntityIDMap::GetNewID(), 1);
}

} // namespace
} // namespace rb
