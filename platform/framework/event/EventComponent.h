#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/event/GameEventArgs.h"

namespace rb::framework {

// Names one subscription; 0 is never handed out.
using EventHandle = int;

// Subscribers by integer event id. Framework event ids: network 100-103, web request 110-111, scene 120-125,
// entity 130-132, UI form 140-142, localisation 150-151, resource update 160-164, sound 170-171; the client's
// own are 601-708 and message ids 10000-10098.
class EventComponent : public FrameworkComponent {
public:
    EventComponent() = default;
    ~EventComponent() override = default;

    // Handlers of one id run in subscription order.
    EventHandle Subscribe(int id, EventHandler handler);
    // False when the handle is not subscribed to that id.
    bool Unsubscribe(int id, EventHandle handle);
    bool Check(int id, EventHandle handle) const;
    int Count(int id) const;
    // Events waiting for the next update.
    int EventCount() const;

    // Queued: safe from any thread; delivered on the main thread at the next update, in firing order.
    void Fire(const void* sender, std::shared_ptr<GameEventArgs> e);
    // Delivered at once, on the calling (main) thread.
    void FireNow(const void* sender, const GameEventArgs& e);

    // Events fired while these handlers run wait for the following update.
    void FrameworkUpdate(float elapseSeconds, float realElapseSeconds) override;
    // Every subscription and every waiting event is dropped.
    void Shutdown() override;
    int UpdatePriority() const override { return -100; }

private:
    struct Subscription {
        EventHandle Handle;
        EventHandler Handler;
        bool Active = true;
    };
    struct Queued {
        const void* Sender;
        std::shared_ptr<GameEventArgs> Event;
    };

    void Deliver(const void* sender, const GameEventArgs& e);
    // Erases what was unsubscribed while a delivery ran.
    void Sweep();

    // A deque, so that a handler subscribing while it runs moves no subscription, its own included. Handlers run
    // from the list itself: a copy per event cost more than the handlers of a message event.
    std::map<int, std::deque<Subscription>> m_Subscriptions;
    EventHandle m_NextHandle = 1;
    size_t m_DeliveryDepth = 0;
    // Subscriptions were unsubscribed during a delivery; they are only marked until it ends.
    bool m_bSweep = false;
    mutable std::mutex m_QueueMutex;
    std::vector<Queued> m_Queue;
    // Set with the lock held whenever the queue is not empty: an update with nothing queued takes no lock.
    std::atomic<bool> m_bQueued{false};
    // The buffer the queue swaps with at each update, kept for its capacity.
    std::vector<Queued> m_SpareQueue;
};

} // namespace rb::framework
