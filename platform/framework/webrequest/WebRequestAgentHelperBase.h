#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rb::framework {

struct WebRequestAgentHelperCompleteEventArgs {
    std::vector<std::uint8_t> WebResponseBytes;
};

struct WebRequestAgentHelperErrorEventArgs {
    std::string ErrorMessage;
};

// The object that performs one web request at a time for an agent of the web request component. The agent
// subscribes both events before the first request and calls Reset after it has received one of them.
class WebRequestAgentHelperBase {
public:
    using CompleteHandler = std::function<void(const void* sender, const WebRequestAgentHelperCompleteEventArgs&)>;
    using ErrorHandler = std::function<void(const void* sender, const WebRequestAgentHelperErrorEventArgs&)>;

    virtual ~WebRequestAgentHelperBase() = default;

    int AddCompleteHandler(CompleteHandler handler);
    void RemoveCompleteHandler(int handle) { m_CompleteHandlers.erase(handle); }
    int AddErrorHandler(ErrorHandler handler);
    void RemoveErrorHandler(int handle) { m_ErrorHandlers.erase(handle); }
    bool HasCompleteHandlers() const { return !m_CompleteHandlers.empty(); }
    bool HasErrorHandlers() const { return !m_ErrorHandlers.empty(); }

    // A request without a body.
    virtual void Request(const std::string& webRequestUri, std::any userData) = 0;
    virtual void Request(const std::string& webRequestUri, const std::vector<std::uint8_t>& postData,
                         std::any userData) = 0;
    // Drops the current request.
    virtual void Reset() = 0;
    virtual void Dispose() = 0;
    // Once a frame, on the main thread.
    virtual void Update() = 0;

protected:
    void RaiseComplete(const WebRequestAgentHelperCompleteEventArgs& e);
    void RaiseError(const WebRequestAgentHelperErrorEventArgs& e);

private:
    int m_NextHandle = 1;
    std::map<int, CompleteHandler> m_CompleteHandlers;
    std::map<int, ErrorHandler> m_ErrorHandlers;
};

} // namespace rb::framework
