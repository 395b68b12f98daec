#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/WakeSignal.h"
#include "framework/event/EventComponent.h"

namespace rb::framework {
namespace {

struct NumberEvent : GameEventArgs {
    static constexpr int EventId = 7;
    explicit NumberEvent(int n, int id = EventId) : N(n), EventIdValue(id) {}
    int Id() const override { return EventIdValue; }
    int N;
    int EventIdValue;
};

TEST(EventComponentTest, QueuedEventsFromAnotherThreadArriveAtNextUpdateInOrder) {
    EventComponent events;
    std::vector<int> seen;
    events.Subscribe(NumberEvent::EventId, [&](const void*, const GameEventArgs& e) {
        seen.push_back(static_cast<const NumberEvent&>(e).N);
    });

    std::thread producer([&] {
        for (int i = 0; i < 100; ++i) {
            events.Fire(nullptr, std::make_shared<NumberEvent>(i));
        }
    });
    producer.join();
    EXPECT_TRUE(seen.empty()) << "queued events must wait for the update";

    events.FrameworkUpdate(0, 0);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i], i);
    }
}

TEST(EventComponentTest, EventsFiredWhileUpdatesRunAreNeitherLostNorReordered) {
    EventComponent events;
    std::vector<int> seen;
    events.Subscribe(NumberEvent::EventId, [&](const void*, const GameEventArgs& e) {
        seen.push_back(static_cast<const NumberEvent&>(e).N);
    });
    constexpr int kCount = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            events.Fire(nullptr, std::make_shared<NumberEvent>(i));
        }
    });
    int updates = 0;
    while (seen.size() < static_cast<size_t>(kCount) && updates < 10'000'000) {
        events.FrameworkUpdate(0, 0);
        ++updates;
    }
    producer.join();
    events.FrameworkUpdate(0, 0);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(seen[i], i);
    }
}

TEST(EventComponentTest, UnsubscribedHandleNoLongerRunsAndOthersStay) {
    EventComponent events;
    int first = 0;
    int second = 0;
    EventHandle a = events.Subscribe(7, [&](const void*, const GameEventArgs&) { ++first; });
    EventHandle b = events.Subscribe(7, [&](const void*, const GameEventArgs&) { ++second; });
    EXPECT_NE(a, b);

    EXPECT_TRUE(events.Unsubscribe(7, a));
    EXPECT_FALSE(events.Unsubscribe(7, a));
    EXPECT_FALSE(events.Unsubscribe(8, b)) << "a handle belongs to its id";
    events.FireNow(nullptr, NumberEvent(1));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(events.Count(7), 1);
}

TEST(EventComponentTest, FireNowDeliversAtOnceWithSenderAndOnlyToItsId) {
    EventComponent events;
    const void* seenSender = nullptr;
    int other = 0;
    events.Subscribe(7, [&](const void* sender, const GameEventArgs&) { seenSender = sender; });
    events.Subscribe(8, [&](const void*, const GameEventArgs&) { ++other; });
    int owner = 0;
    events.FireNow(&owner, NumberEvent(1));
    EXPECT_EQ(seenSender, &owner);
    EXPECT_EQ(other, 0);
}

TEST(EventComponentTest, ChangesDuringDeliveryAreSafe) {
    EventComponent events;
    std::vector<std::string> log;
    EventHandle later = 0;
    events.Subscribe(7, [&](const void*, const GameEventArgs& e) {
        log.push_back("first " + std::to_string(static_cast<const NumberEvent&>(e).N));
        // Removing a handler that has not run yet in this delivery stops it running.
        events.Unsubscribe(7, later);
        // Fired from a handler: waits for the next update.
        if (static_cast<const NumberEvent&>(e).N == 1) {
            events.Fire(nullptr, std::make_shared<NumberEvent>(2));
        }
    });
    later = events.Subscribe(7, [&](const void*, const GameEventArgs&) { log.push_back("second"); });

    events.Fire(nullptr, std::make_shared<NumberEvent>(1));
    events.FrameworkUpdate(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1"}));
    events.FrameworkUpdate(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2"}));
}

// Handlers run from the subscription list itself, so a handler that grows or shrinks its own list, or shuts
// the component down, must neither move nor lose what is running.
TEST(EventComponentTest, HandlersThatChangeTheirOwnListWhileRunning) {
    EventComponent events;
    std::vector<std::string> log;
    struct Context {
        EventComponent& Events;
        std::vector<std::string>& Log;
        EventHandle Self = 0;
    } context{events, log};
    // One captured pointer: the handler lives inside its std::function, where moving the list would move it.
    context.Self = events.Subscribe(7, [c = &context](const void*, const GameEventArgs&) {
        c->Log.push_back("self");
        // Enough new subscriptions to move a vector's storage; none runs for this event.
        for (int i = 0; i < 64; ++i) {
            c->Events.Subscribe(7, [c, i](const void*, const GameEventArgs&) {
                if (i == 63) {
                    c->Log.push_back("added");
                }
            });
        }
        EXPECT_TRUE(c->Events.Unsubscribe(7, c->Self));
        EXPECT_FALSE(c->Events.Unsubscribe(7, c->Self));
        EXPECT_FALSE(c->Events.Check(7, c->Self));
        c->Log.push_back("still running");
    });
    events.Fire(nullptr, std::make_shared<NumberEvent>(1));
    events.FrameworkUpdate(0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "still running"}));
    EXPECT_EQ(events.Count(7), 64);

    events.Fire(nullptr, std::make_shared<NumberEvent>(2));
    events.FrameworkUpdate(0, 0);
    EXPECT_EQ(log.back(), "added");

    EventComponent other;
    int runs = 0;
    other.Subscribe(8, [&](const void*, const GameEventArgs&) {
        ++runs;
        other.Shutdown();
    });
    other.Subscribe(8, [&](const void*, const GameEventArgs&) { ++runs; });
    other.FireNow(nullptr, NumberEvent(0, 8));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(other.Count(8), 0);
}

// The first event queued since the last update wakes a sleeping loop; the update that takes it takes the rest.
TEST(EventComponentTest, TheFirstQueuedEventSinceAnUpdateWakesTheLoop) {
    EventComponent events;
    int delivered = 0;
    events.Subscribe(7, [&](const void*, const GameEventArgs&) { ++delivered; });
    engine::WakeSignal::Clear();
    events.Fire(nullptr, std::make_shared<NumberEvent>(1));
    EXPECT_TRUE(engine::WakeSignal::IsPending());
    // The loop woke and began its frame; an event queued before its update is taken by that update.
    engine::WakeSignal::Clear();
    events.Fire(nullptr, std::make_shared<NumberEvent>(2));
    events.FrameworkUpdate(0, 0);
    EXPECT_EQ(delivered, 2);
    // After the update the queue is empty again, so the next event wakes the loop once more.
    events.Fire(nullptr, std::make_shared<NumberEvent>(3));
    EXPECT_TRUE(engine::WakeSignal::IsPending());
    engine::WakeSignal::Clear();
}

} // namespace
} // namespace rb::framework
