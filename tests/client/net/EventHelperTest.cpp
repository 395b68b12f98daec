#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "framework/event/EventComponent.h"
#include "game.pb.h"
#include "net/EventArgs.h"
#include "net/EventDef.h"
#include "net/EventHelper.h"
#include "shell/GameEntry.h"

namespace {

using rb::EventArgs;
using rb::EventHelper;
using rb::GameEntry;
using rb::framework::GameEventArgs;

class EventHelperTest : public ::testing::Test {
protected:
    void SetUp() override { GameEntry::Event = &m_Events; }
    void TearDown() override { GameEntry::Event = nullptr; }

    // An owner that records which of its subscriptions saw each event.
    struct Owner {
        std::string Name;
        std::vector<std::string>* Seen;
        EventHelper Helper;
        // The handler captures this, so an Owner must stay at one address while subscribed. The
        // result is false when this helper already listens to the id.
        bool Listen(int id) {
            return Helper.Subscribe(id, [this](const void*, const GameEventArgs& e) {
                Seen->push_back(Name + ":" + std::to_string(e.Id()));
            });
        }
    };

    // Only queues the event; handlers run at the next Update.
    void Fire(int id) { m_Events.Fire(this, std::make_shared<EventArgs>(id, std::any())); }
    void Update() { m_Events.FrameworkUpdate(0, 0); }

    rb::framework::EventComponent m_Events;
    std::vector<std::string> m_Seen;
};

// After a restart the event component in service is a new one whose handles count from 1 again.
TEST_F(EventHelperTest, DestroyAfterARestartLeavesTheNewComponentsHandlersAlone) {
    Owner before{"before", &m_Seen, {}};
    ASSERT_TRUE(before.Listen(ptm::Cmd_ThrowDiceResp));
    rb::framework::EventComponent restarted;
    GameEntry::Event = &restarted;
    Owner after{"after", &m_Seen, {}};
    ASSERT_TRUE(after.Listen(ptm::Cmd_ThrowDiceResp));

    // Both owners may hold the same handle number, each from a different component. Removing by
    // number from the component now in service would silence "after".
    before.Helper.Destroy();
    restarted.Fire(this, std::make_shared<EventArgs>(ptm::Cmd_ThrowDiceResp, std::any()));
    restarted.FrameworkUpdate(0, 0);
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"after:10060"}));
    // Destroyed while its component is still in service, and before GameEntry points back to the
    // fixture's.
    after.Helper.Destroy();
    GameEntry::Event = &m_Events;
}

// A scene's objects go in no set order: an owner may be destroyed after the event component (the sanitizer
// build caught the read of the freed component).
TEST_F(EventHelperTest, AnOwnerOutlivingTheEventComponentDestroysWithoutIt) {
    auto events = std::make_unique<rb::framework::EventComponent>();
    GameEntry::Event = events.get();
    Owner owner{"owner", &m_Seen, {}};
    ASSERT_TRUE(owner.Listen(ptm::Cmd_ThrowDiceResp));
    // GameEntry::Event still holds the old address here, so Destroy cannot rely on that pointer
    // being null. There is no expectation after it: the test passes if Destroy does not touch the
    // freed component.
    events.reset();
    owner.Helper.Destroy();
    GameEntry::Event = &m_Events;
}

TEST_F(EventHelperTest, OwnersReceiveQueuedEventsAndDestroyDropsOnlyTheirOwn) {
    Owner hud{"hud", &m_Seen, {}};
    Owner rank{"rank", &m_Seen, {}};
    EXPECT_TRUE(hud.Listen(ptm::Cmd_ThrowDiceResp));
    EXPECT_TRUE(hud.Listen(rb::Constant::EventDef::DealStockResp));
    EXPECT_TRUE(rank.Listen(ptm::Cmd_ThrowDiceResp));

    Fire(ptm::Cmd_ThrowDiceResp);
    Fire(rb::Constant::EventDef::DealStockResp);
    EXPECT_TRUE(m_Seen.empty());
    Update();
    // Events come in the order fired and, within one event, handlers in the order subscribed. Both
    // 10060 records therefore precede 708, although hud subscribed to both ids before rank did.
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"hud:10060", "rank:10060", "hud:708"}));

    m_Seen.clear();
    hud.Helper.Destroy();
    Fire(ptm::Cmd_ThrowDiceResp);
    Fire(rb::Constant::EventDef::DealStockResp);
    Update();
    EXPECT_EQ(m_Seen, std::vector<std::string>{"rank:10060"});

    // A destroyed helper can be used again.
    m_Seen.clear();
    EXPECT_TRUE(hud.Listen(ptm::Cmd_ThrowDiceResp));
    Fire(ptm::Cmd_ThrowDiceResp);
    Update();
    // Subscribing again puts hud behind rank, so the order is now reversed.
    EXPECT_EQ(m_Seen, (std::vector<std::string>{"rank:10060", "hud:10060"}));
}

TEST_F(EventHelperTest, SubscribingAnIdTwiceFailsAndKeepsTheFirstHandler) {
    rb::engine::LogCapture log;
    Owner hud{"hud", &m_Seen, {}};
    EXPECT_TRUE(hud.Listen(626));
    EXPECT_FALSE(hud.Listen(626));
    EXPECT_EQ(log.Texts(rb::engine::LogLevel::Error),
              std::vector<std::string>{"EventHelper: event 626 is already subscribed"});
    // A count of 1 shows that the refused call left no second handler behind in the component.
    EXPECT_EQ(m_Events.Count(626), 1);
    hud.Helper.Destroy();
    EXPECT_EQ(m_Events.Count(626), 0);

    // Going out of scope drops the subscriptions too, so no handler outlives its owner.
    {
        Owner brief{"brief", &m_Seen, {}};
        brief.Listen(702);
    }
    EXPECT_EQ(m_Events.Count(702), 0);
}

// An event that is not an EventArgs and so has no payload to read.
struct OtherRecord : GameEventArgs {
    int Id() const override { return 1; }
};

// A missing payload gives null, while a payload of the wrong type throws. Callers can thus tell an
// empty event from a mistaken type.
TEST_F(EventHelperTest, GetUserDataGivesThePayloadAsTheAskedType) {
    auto resp = std::make_shared<ptm::ThrowDiceResp>();
    resp->set_steps(4);
    const EventArgs message(ptm::Cmd_ThrowDiceResp, std::shared_ptr<google::protobuf::Message>(resp));
    // Equality with resp means the same object is handed out, not a copy; asking for the base type
    // works as well.
    EXPECT_EQ(EventHelper::GetUserData<ptm::ThrowDiceResp>(message), resp);
    EXPECT_EQ(EventHelper::GetUserData<google::protobuf::Message>(message), resp);
    EXPECT_THROW(EventHelper::GetUserData<ptm::BetResp>(message), std::invalid_argument);
    EXPECT_THROW(EventHelper::GetUserData<std::string>(message), std::invalid_argument);
    // A message given as a boxed payload, as a re-fired reply is, reads the same.
    const EventArgs boxed(708, std::any(std::shared_ptr<google::protobuf::Message>(resp)));
    EXPECT_EQ(EventHelper::GetUserData<ptm::ThrowDiceResp>(boxed), resp);

    // A payload that is no protobuf message is boxed as a shared_ptr and read back by its element
    // type.
    const EventArgs own(702, std::make_shared<std::string>("entity"));
    EXPECT_EQ(*EventHelper::GetUserData<std::string>(own), "entity");
    EXPECT_THROW(EventHelper::GetUserData<ptm::ThrowDiceResp>(own), std::invalid_argument);

    // Both forms of nothing count as missing: an empty any, and a null message pointer.
    EXPECT_EQ(EventHelper::GetUserData<ptm::ThrowDiceResp>(EventArgs(706, std::any())), nullptr);
    EXPECT_EQ(
        EventHelper::GetUserData<ptm::ThrowDiceResp>(EventArgs(10060, std::shared_ptr<google::protobuf::Message>())),
        nullptr);
    EXPECT_THROW(EventHelper::GetUserData<ptm::ThrowDiceResp>(OtherRecord()), std::invalid_argument);
}

// A framework event of the test's own: On hands such a record over as itself.
struct FrameworkRecord : rb::framework::GameEventArgsOf<95> {
    int Value = 0;
};

struct TypedOwner {
    std::vector<std::string> Seen;
    EventHelper Helper;
    void OnDice(const ptm::ThrowDiceResp& resp) { Seen.push_back("dice " + std::to_string(resp.steps())); }
    void OnRecord(const FrameworkRecord& record) { Seen.push_back("record " + std::to_string(record.Value)); }
};

TEST_F(EventHelperTest, OnHandsAMemberThePayloadOrTheRecordAndLogsARecordWithoutAPayload) {
    rb::engine::LogCapture log;
    TypedOwner owner;
    ASSERT_TRUE(owner.Helper.On(ptm::Cmd_ThrowDiceResp, &owner, &TypedOwner::OnDice));
    ASSERT_TRUE(owner.Helper.On(FrameworkRecord::EventId, &owner, &TypedOwner::OnRecord));
    // One way of subscribing: an id taken by On is taken for Subscribe too.
    EXPECT_FALSE(owner.Helper.Subscribe(ptm::Cmd_ThrowDiceResp, [](const void*, const GameEventArgs&) {}));

    auto resp = std::make_shared<ptm::ThrowDiceResp>();
    resp->set_steps(4);
    m_Events.Fire(this, std::make_shared<EventArgs>(ptm::Cmd_ThrowDiceResp, resp));
    auto record = std::make_shared<FrameworkRecord>();
    record->Value = 7;
    m_Events.Fire(this, record);
    m_Events.Fire(this, std::make_shared<EventArgs>(ptm::Cmd_ThrowDiceResp, std::any()));
    Update();
    EXPECT_EQ(owner.Seen, (std::vector<std::string>{"dice 4", "record 7"}));
    EXPECT_EQ(log.Texts(rb::engine::LogLevel::Error),
              (std::vector<std::string>{"EventHelper: event 10060 is already subscribed",
                                        "EventHelper: event 10060 carries nothing to pass on"}));

    owner.Helper.Destroy();
    m_Events.Fire(this, std::make_shared<EventArgs>(ptm::Cmd_ThrowDiceResp, resp));
    Update();
    EXPECT_EQ(owner.Seen.size(), 2u);
}

} // namespace
