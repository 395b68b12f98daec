#pragma once

#include <memory>

#include "framework/webrequest/WebRequestAgentHelperBase.h"

namespace rb::engine {
class HttpRequest;
}

namespace rb {

// The client's web request agent helper: every request is a POST with a JSON body, polled once a frame. A
// finished request reports again each frame until its agent calls Reset.
class StageWebRequestAgentHelperCustom : public framework::WebRequestAgentHelperBase {
public:
    // The name the web request component's configuration uses for this helper.
    static constexpr const char* TypeName = "StageWebRequestAgentHelperCustom";
    static void RegisterType();

    StageWebRequestAgentHelperCustom();
    ~StageWebRequestAgentHelperCustom() override;

    // The client sends no request without a body; one is sent as a GET so its agent still hears an outcome.
    void Request(const std::string& webRequestUri, std::any userData) override;
    void Request(const std::string& webRequestUri, const std::vector<std::uint8_t>& postData,
                 std::any userData) override;
    void Reset() override;
    void Dispose() override;
    void Update() override;

    bool IsDisposed() const { return m_Disposed; }
    engine::HttpRequest* CurrentRequest() const { return m_StageWebRequest.get(); }

private:
    bool CanRequest() const;

    std::unique_ptr<engine::HttpRequest> m_StageWebRequest;
    bool m_Disposed = false;
};

} // namespace rb
