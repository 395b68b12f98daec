#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rb::engine {

class HttpRequest;

// How an exchange ended, as a substitute for the network answers it.
struct HttpOutcome {
    // Below HTTP: no connection, a timeout, a broken answer; Error says which.
    bool bNetworkError = false;
    long ResponseCode = 0;
    std::string Error;
    std::vector<std::uint8_t> Body;
};

// Stands in for the network beneath every request (a recorded session played back). Asked on the main thread:
// Started once as a request is sent, then Answer at each poll until it has an outcome.
class IHttpSubstitute {
public:
    virtual ~IHttpSubstitute() = default;
    virtual void Started(const HttpRequest& request) = 0;
    virtual std::optional<HttpOutcome> Answer(const HttpRequest& request) = 0;
};

// Told of every request as it is sent and as it ends (not when disposed unfinished), on the main thread.
struct HttpObserver {
    std::function<void(const HttpRequest&)> Sent;
    std::function<void(const HttpRequest&)> Finished;
};

// One HTTP request. Nothing here blocks the caller: Send starts the transfer (on the desktop libcurl's, on a thread
// of its own; in the browser the page's fetch), which wakes the frame loop (WakeSignal) when it ends; IsDone() (or
// Poll()) takes the result over on the caller's thread, so a caller polls it once a frame from the main thread.
class HttpRequest {
public:
    HttpRequest(std::string uri, std::string method = "GET");
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Seconds; 0 leaves that limit off. New requests take the defaults.
    static void SetDefaultTimeouts(float connectSeconds, float totalSeconds);
    static float DefaultConnectTimeout();
    static float DefaultTimeout();
    void SetTimeouts(float connectSeconds, float totalSeconds);
    // Bytes; a longer answer ends the transfer there with a network error, so a hostile server can neither
    // fill the memory nor hold the main thread. 0 leaves it unlimited. New requests take the default.
    static void SetDefaultMaxResponseBodyLength(std::size_t bytes);
    static std::size_t DefaultMaxResponseBodyLength();
    void SetMaxResponseBodyLength(std::size_t bytes) { m_MaxResponseBodyLength = bytes; }

    // Process-wide; null restores the network. Set them while no request runs.
    static void SetSubstitute(std::shared_ptr<IHttpSubstitute> substitute);
    static void SetObserver(HttpObserver observer);

    void SetRequestHeader(const std::string& name, const std::string& value);
    // The raw request body.
    void SetUploadData(std::vector<std::uint8_t> bytes);

    // False when already sent or disposed, or when the transfer could not start (then it is done with a
    // network error).
    bool Send();
    void Poll();
    bool IsDone();

    const std::string& Uri() const { return m_Uri; }
    const std::string& Method() const { return m_Method; }
    const std::vector<std::uint8_t>& UploadData() const { return m_Upload; }
    // 1, 2, ... in the order requests were made in this process; an observer and a substitute tell them apart.
    std::uint64_t Serial() const { return m_Serial; }
    // The transfer failed below HTTP: no connection, a timeout, a broken answer.
    bool IsNetworkError() const { return m_Done && m_NetworkError; }
    // An answer with status 400 or above.
    bool IsHttpError() const { return m_Done && !m_NetworkError && m_ResponseCode >= 400; }
    long ResponseCode() const { return m_ResponseCode; }
    const std::string& Error() const { return m_Error; }
    bool IsDownloadComplete() const { return m_Done && !m_NetworkError; }
    const std::vector<std::uint8_t>& DownloadedBytes() const { return m_Downloaded; }
    std::string DownloadedText() const { return std::string(m_Downloaded.begin(), m_Downloaded.end()); }

    // Ends the transfer and frees its handles; the request is done afterwards (a network error if it was running).
    void Dispose();
    bool IsDisposed() const { return m_Disposed; }

private:
    // The platform's transfer (HttpRequestCurl.cpp, HttpRequestFetch.cpp): started by Send, taken over by Poll once
    // m_bTransferred is set, stopped by Dispose, its handles freed by Release.
    bool StartTransfer();
    void TakeTransfer();
    void NotifyFinished();
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    // The transfer thread's body: drives the multi handle until the transfer ends or Dispose stops it.
    void Transfer();
    void StopTransfer();
    void Finish(int result);
    void FinishWith(HttpOutcome outcome);
    std::string OverLengthText() const;
    void Release();

    std::uint64_t m_Serial;
    std::shared_ptr<IHttpSubstitute> m_Substitute;
    std::string m_Uri;
    std::string m_Method;
    std::vector<std::string> m_Headers;
    std::vector<std::uint8_t> m_Upload;
    float m_ConnectTimeout;
    float m_Timeout;
    std::size_t m_MaxResponseBodyLength;

    void* m_Multi = nullptr;
    void* m_Easy = nullptr;
    void* m_HeaderList = nullptr;
    char m_ErrorBuffer[256] = {};
    std::string m_StatusLine;
    // The browser's fetch takes the headers as names and values in turns.
    std::vector<std::string> m_FetchHeaders;
    std::vector<const char*> m_FetchHeaderPointers;

    std::thread m_Transfer;
    std::atomic<bool> m_bStop{false};
    // Set by the transfer thread when it has ended, with its libcurl result and any multi error.
    std::atomic<bool> m_bTransferred{false};
    int m_TransferResult = 0;

    bool m_Sent = false;
    bool m_Done = false;
    bool m_Disposed = false;
    bool m_NetworkError = false;
    bool m_bOverLength = false;
    long m_ResponseCode = 0;
    std::string m_Error;
    std::vector<std::uint8_t> m_Downloaded;
};

} // namespace rb::engine
