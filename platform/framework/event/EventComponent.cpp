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
    m_Subscriptions[id].push_back(std::make_shared<Subscription>(Subscription{handle, std::move(handler)}));
    return handle;
}

bool EventComponent::Unsubscribe(int id, EventHandle handle) {
    auto found = m_Subscriptions.find(id);
    if (found == m_Subscriptions.end()) {
        return false;
    }
    auto& list = found->second;
    auto it = std::find_if(list.begin(), list.end(), [handle](const auto& s) { return s->Handle == handle; });
    if (it == list.end()) {
        return false;
    }
    // A delivery in progress holds its own copy of the list; the flag stops it calling this one.
    (*it)->Active = false;
    list.erase(it);
    if (list.empty()) {
        m_Subscriptions.erase(found);
    }
    return true;
}

bool EventComponent::Check(int id, EventHandle handle) const {
    auto found = m_Subscriptions.find(id);
    return found != m_Subscriptions.end() && std::any_of(found->second.begin(), found->second.end(),
                                                         [handle](const auto& s) { return s->Handle == handle; });
}

int EventComponent::Count(int id) const {
    auto found = m_Subscriptions.find(id);
    return found == m_Subscriptions.end() ? 0 : static_cast<int>(found->second.size());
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
    {
        std::lock_guard lock(m_QueueMutex);
        m_Queue.push_back({sender, std::move(e)});
    }
    // Queued events are delivered by the next frame, which need not wait for the frame clock.
    engine::WakeSignal::Notify();
}

void EventComponent::FireNow(const void* sender, const GameEventArgs& e) {
    Deliver(sender, e);
}

void EventComponent::FrameworkUpdate(float, float) {
    // Most frames have nothing queued; they allocate nothing for it.
    std::vector<Queued> batch = std::move(m_SpareQueue);
    {
        std::lock_guard lock(m_QueueMutex);
        if (m_Queue.empty()) {
            m_SpareQueue = std::move(batch);
            return;
        }
        batch.swap(m_Queue);
    }
    for (const Queued& queued : batch) {
        Deliver(queued.Sender, *queued.Event);
    }
    batch.clear();
    m_SpareQueue = std::move(batch);
}

void EventComponent::Shutdown() {
    for (auto& [id, list] : m_Subscriptions) {
        for (auto& subscription : list) {
            subscription->Active = false;
        }
    }
    m_Subscriptions.clear();
    std::lock_guard lock(m_QueueMutex);
    m_Queue.clear();
}

void EventComponent::Deliver(const void* sender, const GameEventArgs& e) {
    auto found = m_Subscriptions.find(e.Id());
    if (found == m_Subscriptions.end()) {
        return;
    }
    // Handlers may subscribe or unsubscribe while they run, so they run from a copy of the list.
    if (m_Snapshots.size() <= m_DeliveryDepth) {
        m_Snapshots.resize(m_DeliveryDepth + 1);
    }
    Snapshot snapshot = std::move(m_Snapshots[m_DeliveryDepth]);
    snapshot.assign(found->second.begin(), found->second.end());
    ++m_DeliveryDepth;
    struct Leave {
        EventComponent& Events;
        Snapshot& Copy;
        ~Leave() {
            --Events.m_DeliveryDepth;
            Copy.clear();
            Events.m_Snapshots[Events.m_DeliveryDepth] = std::move(Copy);
        }
    } leave{*this, snapshot};
    for (const auto& subscription : snapshot) {
        if (subscription->Active) {
            subscription->Handler(sender, e);
        }
    }
}

} // namespace rb::framework
