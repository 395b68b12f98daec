// An HTTP request's transfer in the browser: the page's fetch, whose callbacks run on the page's one thread between
// frames; the answer is taken over at the next poll, as the desktop's transfer thread's is.
#include "engine/HttpRequest.h"

#include "engine/WakeSignal.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace rb::engine {

namespace {

void OnFetched(emscripten_fetch_t* fetch) {
    auto* request = static_cast<std::atomic<bool>*>(fetch->userData);
    request->store(true, std::memory_order_release);
    WakeSignal::Notify();
}

} // namespace

bool HttpRequest::StartTransfer() {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, m_Method.c_str(), sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = m_Timeout > 0 ? static_cast<unsigned long>(m_Timeout * 1000.0f) : 0;
    attr.userData = &m_bTransferred;
    attr.onsuccess = OnFetched;
    attr.onerror = OnFetched;
    // Names and values in turns, as the fetch wants them, alive until the fetch ends.
    m_FetchHeaders.clear();
    for (const std::string& header : m_Headers) {
        const std::size_t colon = header.find(": ");
        m_FetchHeaders.push_back(header.substr(0, colon));
        m_FetchHeaders.push_back(colon == std::string::npos ? std::string() : header.substr(colon + 2));
    }
    m_FetchHeaderPointers.clear();
    for (const std::string& part : m_FetchHeaders) {
        m_FetchHeaderPointers.push_back(part.c_str());
    }
    m_FetchHeaderPointers.push_back(nullptr);
    attr.requestHeaders = m_FetchHeaderPointers.data();
    if (m_Method != "GET") {
        attr.requestData = reinterpret_cast<const char*>(m_Upload.data());
        attr.requestDataSize = m_Upload.size();
    }
    m_Easy = emscripten_fetch(&attr, m_Uri.c_str());
    if (m_Easy == nullptr) {
        FinishWith({.bNetworkError = true, .Error = "Cannot start a fetch of " + m_Uri});
        return false;
    }
    return true;
}

void HttpRequest::TakeTransfer() {
    auto* fetch = static_cast<emscripten_fetch_t*>(m_Easy);
    HttpOutcome outcome;
    // The page's fetch answers status 0 when no HTTP answer came: no connection, a timeout, a refused origin.
    if (fetch->status == 0) {
        outcome.bNetworkError = true;
        outcome.Error = "Fetch of " + m_Uri + " failed: no answer.";
    } else if (m_MaxResponseBodyLength > 0 && fetch->numBytes > m_MaxResponseBodyLength) {
        outcome.bNetworkError = true;
        outcome.Error = OverLengthText();
    } else {
        outcome.ResponseCode = fetch->status;
        outcome.Body.assign(fetch->data, fetch->data + fetch->numBytes);
        if (fetch->status >= 400) {
            outcome.Error = "HTTP error " + std::to_string(fetch->status) +
                            (fetch->statusText[0] != '\0' ? std::string(" ") + fetch->statusText : std::string());
        }
    }
    Release();
    FinishWith(std::move(outcome));
}

void HttpRequest::StopTransfer() {}

void HttpRequest::Release() {
    if (m_Easy != nullptr) {
        emscripten_fetch_close(static_cast<emscripten_fetch_t*>(m_Easy));
        m_Easy = nullptr;
    }
}

} // namespace rb::engine
