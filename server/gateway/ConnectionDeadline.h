#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace rb::server {

// Closes every accepted connection of this process on a local port once it has been open longer than the
// limit. The HTTP library bounds each read but not a request as a whole, so a peer sending a byte a second
// would hold one of its threads for ever; this bounds the whole connection instead.
class ConnectionDeadline {
public:
    ConnectionDeadline(uint16_t port, int64_t limitMs);
    ~ConnectionDeadline();
    ConnectionDeadline(const ConnectionDeadline&) = delete;
    ConnectionDeadline& operator=(const ConnectionDeadline&) = delete;

private:
    void Run();
    void Scan();

    uint16_t m_Port;
    int64_t m_LimitMs;
    // Socket inode -> when it was first seen; an inode names one socket even when its number is reused.
    std::map<uint64_t, int64_t> m_FirstSeenMs;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};

} // namespace rb::server
