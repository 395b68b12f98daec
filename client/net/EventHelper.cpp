#include "net/EventHelper.h"

#include "engine/Log.h"
#include "framework/event/EventComponent.h"
#include "shell/GameEntry.h"

namespace rb {

bool EventHelper::Subscribe(int id, framework::EventHandler handler) {
    // Checked before subscribing: a handler subscribed but not recorded could never be removed by Destroy.
    if (eventDict.contains(id)) {
        engine::Log::Error("EventHelper: event " + std::to_string(id) + " is already subscribed");
        return false;
    }
    if (GameEntry::Event == nullptr) {
        engine::Log::Error("EventHelper: no event component for event " + std::to_string(id));
        return false;
    }
    const auto handle = GameEntry::Event->Subscribe(id, std::move(handler));
    if (handle == 0) {
        return false;
    }
    eventDict.emplace(id, Subscription{GameEntry::Event, handle});
    return true;
}

void EventHelper::LogNoPayload(int id) {
    engine::Log::Error("EventHelper: event " + std::to_string(id) + " carries nothing to pass on");
}

void EventHelper::Destroy() {
    for (const auto& [id, subscription] : eventDict) {
        // Handles count from 1 in every event component: a handle of a component that a restart replaced may
        // name another owner's handler in the new one. The old component took its handlers with it.
        if (subscription.Events.Get() != nullptr && subscription.Events.Get() == GameEntry::Event) {
            GameEntry::Event->Unsubscribe(id, subscription.Handle);
        }
    }
    eventDict.clear();
}

} // namespace rb
