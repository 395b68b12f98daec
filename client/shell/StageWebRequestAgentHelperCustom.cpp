/*
 * Runs one web request at a time for its agent. Request drops the previous request and sends a new
 * one, Update polls it and raises the error or completion event, and Reset frees it. Dispose is
 * final: afterwards CanRequest answers false and Request returns without sending.
 */
#include "shell/StageWebRequestAgentHelperCustom.h"

#include "engine/HttpRequest.h"
#include "framework/webrequest/WebRequestComponent.h"

namespace rb {

void StageWebRequestAgentHelperCustom::RegisterType() {
    framework::WebRequestComponent::RegisterAgentHelperType(
        TypeName, [] { return std::make_unique<StageWebRequestAgentHelperCustom>(); });
}

// Defined here, where HttpRequest is complete; the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
StageWebRequestAgentHelperCustom::StageWebRequestAgentHelperCustom() = default;

StageWebRequestAgentHelperCustom::~StageWebRequestAgentHelperCustom() {
    Dispose();
}

bool StageWebRequestAgentHelperCustom::CanRequest() const {
    // Without both receivers nobody would hear the outcome, and the agent would never reset.
    return HasCompleteHandlers() && HasErrorHandlers() && !m_Disposed;
}

void StageWebRequestAgentHelperCustom::Request(const std::string& webRequestUri, std::any) {
    if (!CanRequest()) {
        return;
    }
    Reset();
    m_StageWebRequest = std::make_unique<engine::HttpRequest>(webRequestUri, "GET");
    m_StageWebRequest->Send();
}

void StageWebRequestAgentHelperCustom::Request(const std::string& webRequestUri,
                                               const std::vector<std::uint8_t>& postData, std::any) {
    if (!CanRequest()) {
        return;
    }
    Reset();
    // Held locally until sent, so m_StageWebRequest stays empty if a step here throws.
    auto request = std::make_unique<engine::HttpRequest>(webRequestUri, "POST");
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetUploadData(postData);
    request->Send();
    m_StageWebRequest = std::move(request);
}

void StageWebRequestAgentHelperCustom::Reset() {
    if (m_StageWebRequest) {
        m_StageWebRequest->Dispose();
        m_StageWebRequest.reset();
    }
}

void StageWebRequestAgentHelperCustom::Dispose() {
    if (m_Disposed) {
        return;
    }
    Reset();
    m_Disposed = true;
}

void StageWebRequestAgentHelperCustom::Update() {
    if (!m_StageWebRequest || !m_StageWebRequest->IsDone()) {
        return;
    }
    // Errors are tested first and return, so one poll raises at most one outcome. A receiver may
    // call Reset during the raise and free the request, so nothing reads it afterwards.
    if (m_StageWebRequest->IsNetworkError() || m_StageWebRequest->IsHttpError()) {
        RaiseError({m_StageWebRequest->Error()});
        return;
    }
    if (m_StageWebRequest->IsDownloadComplete()) {
        RaiseComplete({m_StageWebRequest->DownloadedBytes()});
    }
}

} // namespace rb
