#pragma once

#include <any>
#include <functional>

namespace rb::framework {

// Base of every event record. The event component finds the subscribers of a record by its Id().
class GameEventArgs {
public:
    virtual ~GameEventArgs() = default;
    virtual int Id() const = 0;
    // Records may be pooled; clearing one for reuse drops what it holds.
    virtual void Clear() {}
};

// Base of each framework event record: its id is stated once, as the argument, and read as EventId by
// subscribers. Framework ids stay clear of the client's own (601-708) and of message ids (10000-10098).
template <int IdValue>
struct GameEventArgsOf : GameEventArgs {
    static_assert(IdValue > 0 && IdValue < 601, "framework event ids lie below the client's");
    static constexpr int EventId = IdValue;
    int Id() const override { return EventId; }
};

// A framework event that hands back what the caller passed in with its request.
template <int IdValue>
struct GameEventArgsWithUserData : GameEventArgsOf<IdValue> {
    std::any UserData;
};

// Handlers cannot be compared, so subscribing returns a handle and unsubscribing takes the id and that handle.
using EventHandler = std::function<void(const void* sender, const GameEventArgs& e)>;

} // namespace rb::framework
