#pragma once

#include <google/protobuf/message.h>

#include <any>
#include <memory>
#include <type_traits>

#include "framework/event/GameEventArgs.h"

namespace rb {

// The one event record the client creates: message events (id = message id, user data = the decoded
// message) and the client's own events.
class EventArgs : public framework::GameEventArgs {
public:
    EventArgs(int eventId, std::any userData) : UserData(std::move(userData)), m_EventId(eventId) {}
    // A message event. The message is held as it is: a std::any boxes a shared pointer on the heap, once for every
    // message received. EventHelper::GetUserData reads either.
    template <class Message, std::enable_if_t<std::is_base_of_v<google::protobuf::Message, Message>, int> = 0>
    EventArgs(int eventId, std::shared_ptr<Message> msg) : Msg(std::move(msg)), m_EventId(eventId) {}

    int Id() const override { return m_EventId; }
    // Records are not pooled, so there is nothing to drop.
    void Clear() override {}

    std::any UserData;
    // The payload of a message event.
    std::shared_ptr<google::protobuf::Message> Msg;

private:
    int m_EventId;
};

} // namespace rb
