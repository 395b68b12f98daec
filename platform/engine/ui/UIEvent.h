#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace rb::engine {

// The listeners of one control notification (a click, a value change). std::function cannot be compared,
// so adding answers a handle for removing one listener again. Listeners belong to the control's runtime
// state: a cloned control starts without any.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) { return *this; }

    int AddListener(Listener listener) {
        m_Listeners.push_back({m_NextHandle, std::move(listener)});
        return m_NextHandle++;
    }
    void RemoveListener(int handle) {
        std::erase_if(m_Listeners, [handle](const Entry& entry) { return entry.Handle == handle; });
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(m_Listeners.size()); }

    // Calls every listener present when the notification starts; a listener may add or remove listeners
    // (a click action that replaces the button's actions) without disturbing this round.
    void Invoke(Args... args) const {
        const std::vector<Entry> round = m_Listeners;
        for (const Entry& entry : round) {
            entry.Call(args...);
        }
    }

private:
    struct Entry {
        int Handle;
        Listener Call;
    };
    std::vector<Entry> m_Listeners;
    int m_NextHandle = 1;
};

} // namespace rb::engine
