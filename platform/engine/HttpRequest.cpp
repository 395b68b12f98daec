#include "engine/HttpRequest.h"

#include <algorithm>
#include <atomic>

namespace rb::engine {

namespace {

// The constructor copies these three defaults, so a change reaches only requests made afterwards.
std::atomic<float> g_DefaultConnectTimeout{10};
std::atomic<float> g_DefaultTimeout{30};
std::atomic<std::size_t> g_DefaultMaxResponseBodyLength{1024 * 1024};
std::atomic<std::uint64_t> g_NextSerial{1};
// Main thread only, as every request's Send and Poll are.
std::shared_ptr<IHttpSubstitute> g_Substitute;
HttpObserver g_Observer;

} // namespace

HttpRequest::HttpRequest(std::string uri, std::string method)
    : m_Serial(g_NextSerial++), m_Uri(std::move(uri)), m_Method(std::move(method)),
      m_ConnectTimeout(g_DefaultConnectTimeout), m_Timeout(g_DefaultTimeout),
      m_MaxResponseBodyLength(g_DefaultMaxResponseBodyLength) {}

HttpRequest::~HttpRequest() {
    Release();
}

void HttpRequest::SetDefaultTimeouts(float connectSeconds, float totalSeconds) {
    g_DefaultConnectTimeout = connectSeconds;
    g_DefaultTimeout = totalSeconds;
}

float HttpRequest::DefaultConnectTimeout() {
    return g_DefaultConnectTimeout;
}

float HttpRequest::DefaultTimeout() {
    return g_DefaultTimeout;
}

void HttpRequest::SetDefaultMaxResponseBodyLength(std::size_t bytes) {
    g_DefaultMaxResponseBodyLength = bytes;
}

std::size_t HttpRequest::DefaultMaxResponseBodyLength() {
    return g_DefaultMaxResponseBodyLength;
}

void HttpRequest::SetSubstitute(std::shared_ptr<IHttpSubstitute> substitute) {
    g_Substitute = std::move(substitute);
}

void HttpRequest::SetObserver(HttpObserver observer) {
    g_Observer = std::move(observer);
}

void HttpRequest::SetTimeouts(float connectSeconds, float totalSeconds) {
    m_ConnectTimeout = connectSeconds;
    m_Timeout = totalSeconds;
}

void HttpRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    m_Headers.push_back(name + ": " + value);
}

void HttpRequest::SetUploadData(std::vector<std::uint8_t> bytes) {
    m_Upload = std::move(bytes);
}

bool HttpRequest::Send() {
    if (m_Sent || m_Disposed) {
        return false;
    }
    m_Sent = true;
    if (g_Observer.Sent) {
        g_Observer.Sent(*this);
    }
    if (g_Substitute) {
        m_Substitute = g_Substitute;
        m_Substitute->Started(*this);
        Poll();
        return true;
    }
    return StartTransfer();
}

void HttpRequest::Poll() {
    if (m_Sent && !m_Done && m_Substitute) {
        if (std::optional<HttpOutcome> outcome = m_Substitute->Answer(*this)) {
            FinishWith(std::move(*outcome));
        }
        return;
    }
    if (!m_Sent || m_Done || !m_bTransferred.load(std::memory_order_acquire)) {
        return;
    }
    TakeTransfer();
}

bool HttpRequest::IsDone() {
    Poll();
    return m_Done;
}

void HttpRequest::FinishWith(HttpOutcome outcome) {
    m_Done = true;
    m_NetworkError = outcome.bNetworkError;
    m_ResponseCode = outcome.bNetworkError ? 0 : outcome.ResponseCode;
    m_Error = std::move(outcome.Error);
    m_Downloaded = std::move(outcome.Body);
    NotifyFinished();
}

void HttpRequest::NotifyFinished() {
    if (g_Observer.Finished) {
        g_Observer.Finished(*this);
    }
}

std::string HttpRequest::OverLengthText() const {
    return "Response body over " + std::to_string(m_MaxResponseBodyLength) + " bytes.";
}

void HttpRequest::Dispose() {
    if (m_Disposed) {
        return;
    }
    m_Disposed = true;
    // The transfer thread writes the error and the answer until it has stopped.
    StopTransfer();
    // A finished request keeps its result, and one that was not sent stays not done.
    if (m_Sent && !m_Done) {
        m_Done = true;
        m_NetworkError = true;
        m_Error = "Request disposed.";
    }
    Release();
}

} // namespace rb::engine
