// An HTTP request's transfer on libcurl's multi interface, on a thread of its own that wakes the frame loop.
#include "engine/HttpRequest.h"

#include "engine/WakeSignal.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>
#include <pthread.h>

namespace rb::engine {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(float seconds) {
    return seconds > 0 ? static_cast<long>(seconds * 1000.0f) : 0L;
}

} // namespace

bool HttpRequest::StartTransfer() {
    GlobalInit();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    m_Easy = easy;
    m_Multi = multi;
    if (!easy || !multi) {
        m_Error = "Cannot create an HTTP transfer.";
        Finish(CURLE_FAILED_INIT);
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, m_Uri.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    // Signals would reach the whole process; timeouts work without them.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_ConnectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(m_Timeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (m_Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (m_Method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
    }
    if (m_Method != "GET") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Upload.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Upload.empty() ? "" : reinterpret_cast<char*>(m_Upload.data()));
    }
    curl_slist* headers = nullptr;
    for (const std::string& header : m_Headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    // A body would otherwise wait a second for a "100 Continue" that small servers never send.
    headers = curl_slist_append(headers, "Expect:");
    m_HeaderList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_multi_add_handle(multi, easy);
    m_Transfer = std::thread([this] { Transfer(); });
    return true;
}

void HttpRequest::Transfer() {
    pthread_setname_np(pthread_self(), "rb-web");
    auto* multi = static_cast<CURLM*>(m_Multi);
    int result = CURLE_OK;
    bool bEnded = false;
    while (!bEnded && !m_bStop) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) {
            m_Error = curl_multi_strerror(code);
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                bEnded = true;
            }
        }
        if (!bEnded) {
            // Returns on socket activity, libcurl's own timeouts or StopTransfer's wake-up.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    if (m_bStop) {
        return;
    }
    m_TransferResult = result;
    m_bTransferred.store(true, std::memory_order_release);
    WakeSignal::Notify();
}

void HttpRequest::StopTransfer() {
    if (!m_Transfer.joinable()) {
        return;
    }
    if (!m_bTransferred.load(std::memory_order_acquire)) {
        m_bStop = true;
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    }
    m_Transfer.join();
}

void HttpRequest::TakeTransfer() {
    m_Transfer.join();
    Finish(m_TransferResult);
}

void HttpRequest::Finish(int result) {
    m_Done = true;
    if (result == CURLE_WRITE_ERROR && m_bOverLength) {
        m_NetworkError = true;
        m_Error = OverLengthText();
    } else if (result != CURLE_OK) {
        m_NetworkError = true;
        if (m_Error.empty()) {
            m_Error = m_ErrorBuffer[0] ? m_ErrorBuffer : curl_easy_strerror(static_cast<CURLcode>(result));
        }
    } else if (m_Easy) {
        curl_easy_getinfo(static_cast<CURL*>(m_Easy), CURLINFO_RESPONSE_CODE, &m_ResponseCode);
        if (m_ResponseCode >= 400) {
            m_Error = m_StatusLine.empty() ? "HTTP error " + std::to_string(m_ResponseCode) : m_StatusLine;
        }
    }
    Release();
    NotifyFinished();
}

void HttpRequest::Release() {
    StopTransfer();
    if (m_Multi && m_Easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_Multi), static_cast<CURL*>(m_Easy));
    }
    if (m_Easy) {
        curl_easy_cleanup(static_cast<CURL*>(m_Easy));
        m_Easy = nullptr;
    }
    if (m_Multi) {
        curl_multi_cleanup(static_cast<CURLM*>(m_Multi));
        m_Multi = nullptr;
    }
    if (m_HeaderList) {
        curl_slist_free_all(static_cast<curl_slist*>(m_HeaderList));
        m_HeaderList = nullptr;
    }
}

size_t HttpRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::size_t length = size * count;
    const std::size_t limit = request->m_MaxResponseBodyLength;
    if (limit > 0 && length > limit - std::min(limit, request->m_Downloaded.size())) {
        // A count other than the one offered makes libcurl end the transfer.
        request->m_bOverLength = true;
        return 0;
    }
    request->m_Downloaded.insert(request->m_Downloaded.end(), data, data + length);
    return length;
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    std::string line(data, size * count);
    // Each answer (a redirect's too) starts with its status line; the last one wins.
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
            line.pop_back();
        }
        request->m_StatusLine = line;
    }
    return size * count;
}

} // namespace rb::engine
