#pragma once

#include <any>

#include "framework/event/GameEventArgs.h"

namespace rb {

// The one event record the client creates: message events (id = message id, user data = the decoded
// message) and the client's own events.
class EventArgs : public framework::GameEventArgs {
public:
    EventArgs(int eventId, std::any userData) : UserData(std::move(userData)), m_EventId(eventId) {}

    int Id() const override { return m_EventId; }
    // Records are not pooled, so there is nothing to drop.
    void Clear() override {}

    std::any UserData;

private:
    int m_EventId;
};

} // namespace rb
