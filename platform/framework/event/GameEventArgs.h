#pragma once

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

// Handlers cannot be compared, so subscribing returns a handle and unsubscribing takes the id and that handle.
using EventHandler = std::function<void(const void* sender, const GameEventArgs& e)>;

} // namespace rb::framework
