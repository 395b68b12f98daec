/*
 * Runs one HTTP request at a time and, when polled, passes its end to the base class's complete or
 * error handlers. Request starts it, Update watches it, and Reset drops it and allows the next
 * report.
 */
#include "framework/webrequest/DefaultWebRequestAgentHelper.h"

namespace rb::framework {

void DefaultWebRequestAgentHelper::Request(const std::string& webRequestUri, std::any) {
    Reset();
    m_Request = std::make_unique<engine::HttpRequest>(webRequestUri, "GET");
    m_Request->Send();
}

void DefaultWebRequestAgentHelper::Request(const std::string& webRequestUri, const std::vector<std::uint8_t>& postData,
                                           std::any) {
    Reset();
    m_Request = std::make_unique<engine::HttpRequest>(webRequestUri, "POST");
    m_Request->SetUploadData(postData);
    m_Request->Send();
}

void DefaultWebRequestAgentHelper::Reset() {
    m_Request.reset();
    m_Reported = false;
}

void DefaultWebRequestAgentHelper::Dispose() {
    Reset();
}

void DefaultWebRequestAgentHelper::Update() {
    if (!m_Request || m_Reported || !m_Request->IsDone()) {
        return;
    }
    // Set before raising, so later updates do not report this request again and a Reset made by a
    // handler is not overwritten.
    m_Reported = true;
    if (m_Request->IsNetworkError() || m_Request->IsHttpError()) {
        RaiseError({m_Request->Error()});
    } else {
        RaiseComplete({m_Request->DownloadedBytes()});
    }
}

} // namespace rb::framework
