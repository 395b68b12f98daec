#pragma once

#include <memory>

#include "engine/HttpRequest.h"
#include "framework/webrequest/WebRequestAgentHelperBase.h"

namespace rb::framework {

// The framework's own agent helper: GET without a body, POST with one, on the engine's HTTP request.
class DefaultWebRequestAgentHelper : public WebRequestAgentHelperBase {
public:
    ~DefaultWebRequestAgentHelper() override { Dispose(); }

    void Request(const std::string& webRequestUri, std::any userData) override;
    void Request(const std::string& webRequestUri, const std::vector<std::uint8_t>& postData,
                 std::any userData) override;
    void Reset() override;
    void Dispose() override;
    void Update() override;

private:
    std::unique_ptr<engine::HttpRequest> m_Request;
    bool m_Reported = false;
};

} // namespace rb::framework
