/*
 * Carries one HTTP request from Send to a finished result without blocking the thread that polls
 * it. Send sets up a libcurl easy handle inside a multi handle of its own and starts a thread on
 * Transfer, whose callbacks collect the body and status line. Transfer publishes its result
 * through m_bTransferred; Poll sees that flag, joins the thread and lets Finish turn the result
 * into error text and status code. With a substitute set there is neither thread nor handle, and
 * Poll takes the outcome from Answer to FinishWith. Until the request is done, the answer and
 * error fields belong to the transfer thread.
 */
#include "engine/HttpRequest.h"

#include "engine/WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <curl/curl.h>
#include <mutex>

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

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(float seconds) {
    // Whole milliseconds, cut off: 2.5 gives 2500, while 0.0004 gives 0, the same as zero or a
    // negative time.
    return seconds > 0 ? static_cast<long>(seconds * 1000.0f) : 0L;
}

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
    // Set before anything can fail, so a second Send is refused even when the first could not
    // start.
    m_Sent = true;
    if (g_Observer.Sent) {
        g_Observer.Sent(*this);
    }
    if (g_Substitute) {
        // The request keeps its own reference, so a later SetSubstitute does not change who
        // answers it.
        m_Substitute = g_Substitute;
        m_Substitute->Started(*this);
        // A substitute with its outcome ready is taken at once; the request can already be done
        // when Send returns.
        Poll();
        return true;
    }
    GlobalInit();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    m_Easy = easy;
    m_Multi = multi;
    if (!easy || !multi) {
        // Set before Finish, which only fills in an empty error. Finish also releases whichever of
        // the two handles was created.
        m_Error = "Cannot create an HTTP transfer.";
        Finish(CURLE_FAILED_INIT);
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, m_Uri.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
    // Signals would reach the whole process; timeouts work without them.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Loopback hosts are reached directly even where the environment names a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_ConnectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(m_Timeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnWrite);
    // libcurl hands this pointer back to the static callbacks, so the object must stay at its
    // address while the transfer runs; copying is deleted for the class.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (m_Method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
    } else if (m_Method != "GET") {
        // Replaces only the method word; the body options below are what make libcurl send a body
        // with it.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m_Method.c_str());
    }
    if (m_Method != "GET") {
        // The explicit size lets the body hold zero bytes; libcurl would otherwise measure it as a
        // C string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Upload.size()));
        // libcurl keeps this pointer and does not copy the bytes, so m_Upload must stay unchanged
        // until the transfer has ended. An empty body still needs a non-null pointer, or a POST
        // would ask the read callback for data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Upload.empty() ? "" : reinterpret_cast<char*>(m_Upload.data()));
    }
    curl_slist* headers = nullptr;
    for (const std::string& header : m_Headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    // A body would otherwise wait a second for a "100 Continue" that small servers never send.
    headers = curl_slist_append(headers, "Expect:");
    // libcurl does not copy the list either; Release frees it after the easy handle is gone.
    m_HeaderList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_multi_add_handle(multi, easy);
    // Started last: from here on the thread uses the handles and the fields set above.
    m_Transfer = std::thread([this] { Transfer(); });
    return true;
}

void HttpRequest::Transfer() {
    auto* multi = static_cast<CURLM*>(m_Multi);
    int result = CURLE_OK;
    bool bEnded = false;
    while (!bEnded && !m_bStop) {
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) {
            m_Error = curl_multi_strerror(code);
            // Any code but CURLE_OK would do here; it sends Finish down the failure path, where
            // the text just stored in m_Error is kept.
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        // Finished transfers are reported through this queue, not by curl_multi_perform's return
        // value.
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
        // Whoever set m_bStop is waiting in join and needs no result, so nothing is published and
        // the frame loop is not woken.
        return;
    }
    m_TransferResult = result;
    // The release store comes after m_Error and m_TransferResult are written, so a thread that
    // reads true with acquire sees both. Notify follows it, so the woken loop finds the flag
    // already set.
    m_bTransferred.store(true, std::memory_order_release);
    WakeSignal::Notify();
}

void HttpRequest::StopTransfer() {
    // Not joinable means that no thread was started or that it has been joined already, which
    // makes repeated calls harmless.
    if (!m_Transfer.joinable()) {
        return;
    }
    if (!m_bTransferred.load(std::memory_order_acquire)) {
        // The flag goes up before the wake-up, so the woken loop sees it. Without the wake-up,
        // join could wait out the rest of the one-second poll. The multi handle must still exist
        // here.
        m_bStop = true;
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
    }
    m_Transfer.join();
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
    // The flag is the thread's last write to this object, so the wait is short. Joining here also
    // turns the StopTransfer inside Release into a no-op.
    m_Transfer.join();
    Finish(m_TransferResult);
}

bool HttpRequest::IsDone() {
    Poll();
    return m_Done;
}

void HttpRequest::Finish(int result) {
    m_Done = true;
    // OnWrite's refusal comes back as a plain write error; m_bOverLength tells it from others.
    if (result == CURLE_WRITE_ERROR && m_bOverLength) {
        m_NetworkError = true;
        m_Error = OverLengthText();
    } else if (result != CURLE_OK) {
        m_NetworkError = true;
        if (m_Error.empty()) {
            // libcurl's detailed message is preferred; the generic text for the code serves when
            // the buffer is empty.
            m_Error = m_ErrorBuffer[0] ? m_ErrorBuffer : curl_easy_strerror(static_cast<CURLcode>(result));
        }
    } else if (m_Easy) {
        // Must be read before Release frees the easy handle.
        curl_easy_getinfo(static_cast<CURL*>(m_Easy), CURLINFO_RESPONSE_CODE, &m_ResponseCode);
        if (m_ResponseCode >= 400) {
            // A 404 is no network error: the body stays readable and the error is the status line,
            // or "HTTP error 404" if none was seen.
            m_Error = m_StatusLine.empty() ? "HTTP error " + std::to_string(m_ResponseCode) : m_StatusLine;
        }
    }
    Release();
    if (g_Observer.Finished) {
        g_Observer.Finished(*this);
    }
}

void HttpRequest::FinishWith(HttpOutcome outcome) {
    m_Done = true;
    m_NetworkError = outcome.bNetworkError;
    m_ResponseCode = outcome.bNetworkError ? 0 : outcome.ResponseCode;
    m_Error = std::move(outcome.Error);
    m_Downloaded = std::move(outcome.Body);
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

void HttpRequest::Release() {
    // The thread must be gone before its handles are freed. The easy handle then leaves the multi
    // handle before either is cleaned up. Cleared pointers let Finish, Dispose and the destructor
    // all call this.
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
    // With a limit of 10 and 8 bytes stored, 2 more fit and a chunk of 3 is refused whole. The min
    // keeps the unsigned subtraction from wrapping if the limit was lowered below what is stored.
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
    // The data is not zero-terminated, so the length has to be given.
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
