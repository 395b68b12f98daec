#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "cmd.pb.h"
#include "engine/Ref.h"
#include "framework/event/GameEventArgs.h"
#include "net/EventArgs.h"

namespace rb::framework {
class EventComponent;
}

namespace rb {

// One owner's subscriptions on the event component, dropped all at once by Destroy.
class EventHelper {
public:
    EventHelper() = default;
    EventHelper(const EventHelper&) = delete;
    EventHelper& operator=(const EventHelper&) = delete;
    // Handlers usually capture their owner, so none may outlive the helper.
    ~EventHelper() { Destroy(); }

    // At most one handler per id and helper; a second one is refused and not subscribed.
    bool Subscribe(int id, framework::EventHandler handler);
    bool Subscribe(ptm::ECmd cmd, framework::EventHandler handler) { return Subscribe(static_cast<int>(cmd), handler); }
    // The one way to subscribe a member: owner->member gets what the event carries, as a T. A T that is an event
    // record type gets the record itself (a framework event); any other T gets the payload (a message, or a client
    // event's data), and a record without one is logged and not passed on.
    template <class T, class Owner, class Class>
    bool On(int id, Owner* owner, void (Class::*member)(const T&));
    template <class T, class Owner, class Class>
    bool On(ptm::ECmd cmd, Owner* owner, void (Class::*member)(const T&)) {
        return On<T>(static_cast<int>(cmd), owner, member);
    }
    void Destroy();

    // The payload as a T: none when there is none, an error when the record or the payload is of another kind.
    template <class T>
    static std::shared_ptr<T> GetUserData(const framework::GameEventArgs& e);

private:
    static void LogNoPayload(int id);

    struct Subscription {
        // The event component in service when the handler was subscribed; a restart replaces it, and an owner
        // destroyed with the scene may outlive it.
        engine::Ref<framework::EventComponent> Events;
        int Handle;
    };
    // Event id -> where and with which handle its handler was subscribed.
    std::map<int, Subscription> eventDict;
};

template <class T, class Owner, class Class>
bool EventHelper::On(int id, Owner* owner, void (Class::*member)(const T&)) {
    return Subscribe(id, [owner, member](const void*, const framework::GameEventArgs& e) {
        if constexpr (std::is_base_of_v<framework::GameEventArgs, T>) {
            (owner->*member)(dynamic_cast<const T&>(e));
        } else if (const std::shared_ptr<T> data = GetUserData<T>(e)) {
            (owner->*member)(*data);
        } else {
            LogNoPayload(e.Id());
        }
    });
}

template <class T>
std::shared_ptr<T> EventHelper::GetUserData(const framework::GameEventArgs& e) {
    const auto* args = dynamic_cast<const EventArgs*>(&e);
    if (args == nullptr) {
        throw std::invalid_argument("GetUserData: event " + std::to_string(e.Id()) + " is not an EventArgs");
    }
    if (args->Msg != nullptr) {
        if constexpr (std::is_base_of_v<google::protobuf::Message, T>) {
            if (auto typed = std::dynamic_pointer_cast<T>(args->Msg)) {
                return typed;
            }
        }
        throw std::invalid_argument("GetUserData: the message of event " + std::to_string(e.Id()) +
                                    " is not of the asked type");
    }
    if (!args->UserData.has_value()) {
        return nullptr;
    }
    if (const auto* value = std::any_cast<std::shared_ptr<T>>(&args->UserData)) {
        return *value;
    }
    if constexpr (std::is_base_of_v<google::protobuf::Message, T>) {
        if (const auto* msg = std::any_cast<std::shared_ptr<google::protobuf::Message>>(&args->UserData)) {
            if (*msg == nullptr) {
                return nullptr;
            }
            if (auto typed = std::dynamic_pointer_cast<T>(*msg)) {
                return typed;
            }
        }
    }
    throw std::invalid_argument("GetUserData: the payload of event " + std::to_string(e.Id()) +
                                " is not of the asked type");
}

} // namespace rb
