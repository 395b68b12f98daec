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
    eventDict.emplace(id, handle);
    return true;
}

void EventHelper::Destroy() {
    if (GameEntry::Event != nullptr) {
        for (const auto& [id, handle] : eventDict) {
            GameEntry::Event->Unsubscribe(id, handle);
        }
    }
    eventDict.clear();
}

} // namespace rb
