/*
 * Keeps the subscribers to a helper's two outcomes and calls them in ascending handle order, which
 * is the order they subscribed.
 */
#include "framework/webrequest/WebRequestAgentHelperBase.h"

namespace rb::framework {

int WebRequestAgentHelperBase::AddCompleteHandler(CompleteHandler handler) {
    // Both kinds of handler draw on one counter, so their handles do not overlap.
    int handle = m_NextHandle++;
    m_CompleteHandlers.emplace(handle, std::move(handler));
    return handle;
}

int WebRequestAgentHelperBase::AddErrorHandler(ErrorHandler handler) {
    int handle = m_NextHandle++;
    m_ErrorHandlers.emplace(handle, std::move(handler));
    return handle;
}

void WebRequestAgentHelperBase::RaiseComplete(const WebRequestAgentHelperCompleteEventArgs& e) {
    // A copy: a receiver may unsubscribe while it runs.
    auto handlers = m_CompleteHandlers;
    for (auto& [handle, handler] : handlers) {
        handler(this, e);
    }
}

void WebRequestAgentHelperBase::RaiseError(const WebRequestAgentHelperErrorEventArgs& e) {
    // Iterating a copy means a handler removed during the loop still receives this event.
    auto handlers = m_ErrorHandlers;
    for (auto& [handle, handler] : handlers) {
        handler(this, e);
    }
}

} // namespace rb::framework
