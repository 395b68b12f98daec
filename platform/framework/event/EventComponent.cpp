#include "framework/event/EventComponent.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/WakeSignal.h"

namespace rb::framework {

EventHandle EventComponent::Subscribe(int id, EventHandler handler) {
    if (!handler) {
        engine::Log::Error("Event handler is invalid.");
        return 0;
    }
    EventHandle handle = m_NextHandle++;
    m_Subscriptions[id].push_back(Subscription{handle, std::move(handler)});
    return handle;
}

bool EventComponent::Unsubscribe(int id, EventHandle handle) {
    auto found = m_Subscriptions.find(id);
    if (found == m_Subscriptions.end()) {
        return false;
    }
    std::deque<Subscription>& list = found->second;
    auto it =
        std::find_if(list.begin(), list.end(), [handle](const auto& s) { return s.Active && s.Handle == handle; });
    if (it == list.end()) {
        return false;
    }
    if (m_DeliveryDepth > 0) {
        // A delivery may be running this very list: the flag stops it calling this one, and the entry goes later.
        it->Active = false;
        m_bSweep = true;
        return true;
    }
    list.erase(it);
    if (list.empty()) {
        m_Subscriptions.erase(found);
    }
    return true;
}

bool EventComponent::Check(int id, EventHandle handle) const {
    auto found = m_Subscriptions.find(id);
    return found != m_Subscriptions.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [handle](const auto& s) { return s.Active && s.Handle == handle; });
}

int EventComponent::Count(int id) const {
    auto found = m_Subscriptions.find(id);
    return found == m_Subscriptions.end() ? 0
                                          : static_cast<int>(std::count_if(found->second.begin(), found->second.end(),
                                                                           [](const auto& s) { return s.Active; }));
}

int EventComponent::EventCount() const {
    std::lock_guard lock(m_QueueMutex);
    return static_cast<int>(m_Queue.size());
}

void EventComponent::Fire(const void* sender, std::shared_ptr<GameEventArgs> e) {
    if (!e) {
        engine::Log::Error("Event is invalid.");
        return;
    }
    bool bFirst = false;
    {
        std::lock_guard lock(m_QueueMutex);
        bFirst = m_Queue.empty();
        m_Queue.push_back({sender, std::move(e)});
        m_bQueued.store(true, std::memory_order_release);
    }
    // Queued events are delivered by the next frame, which need not wait for the frame clock. Only the first
    // since the last update wakes it: the update that takes that one takes the others with it, and a message
    // event per frame of the gateway's paid a second lock for nothing.
    if (bFirst) {
        engine::WakeSignal::Notify();
    }
}

void EventComponent::FireNow(const void* sender, const GameEventArgs& e) {
    Deliver(sender, e);
}

void EventComponent::FrameworkUpdate(float, float) {
    // Most frames have nothing queued; they take no lock and allocate nothing for it.
    if (!m_bQueued.load(std::memory_order_acquire)) {
        return;
    }
    std::vector<Queued> batch = std::move(m_SpareQueue);
    {
        std::lock_guard lock(m_QueueMutex);
        m_bQueued.store(false, std::memory_order_relaxed);
        batch.swap(m_Queue);
    }
    for (const Queued& queued : batch) {
        Deliver(queued.Sender, *queued.Event);
    }
    batch.clear();
    m_SpareQueue = std::move(batch);
}

void EventComponent::Shutdown() {
    if (m_DeliveryDepth > 0) {
        for (auto& [id, list] : m_Subscriptions) {
            for (auto& subscription : list) {
                subscription.Active = false;
            }
        }
        m_bSweep = true;
    } else {
        m_Subscriptions.clear();
    }
    std::lock_guard lock(m_QueueMutex);
    m_Queue.clear();
    m_bQueued.store(false, std::memory_order_relaxed);
}

void EventComponent::Deliver(const void* sender, const GameEventArgs& e) {
    auto found = m_Subscriptions.find(e.Id());
    if (found == m_Subscriptions.end()) {
        return;
    }
    std::deque<Subscription>& list = found->second;
    // Handlers subscribed from here on wait for the next event; those unsubscribed are marked, not erased, while
    // this runs, so the list and every entry in it stay where they are.
    const size_t count = list.size();
    ++m_DeliveryDepth;
    struct Leave {
        EventComponent& Events;
        ~Leave() {
            if (--Events.m_DeliveryDepth == 0 && Events.m_bSweep) {
                Events.Sweep();
            }
        }
    } leave{*this};
    for (size_t i = 0; i < count; ++i) {
        if (list[i].Active) {
            list[i].Handler(sender, e);
        }
    }
}

void EventComponent::Sweep() {
    m_bSweep = false;
    for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end();) {
        std::erase_if(it->second, [](const Subscription& s) { return !s.Active; });
        it = it->second.empty() ? m_Subscriptions.erase(it) : std::next(it);
    }
}

} // namespace rb::framework
