#include "server/gateway/ConnectionDeadline.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <limits>
#include <netinet/in.h>
#include <pthread.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rb::server {

namespace {

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The inode of an accepted (not listening) TCP socket bound to the port, or 0 for any other descriptor.
uint64_t ConnectionInode(int fd, uint16_t port) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
        return 0;
    }
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening != 0) {
        return 0;
    }
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return 0;
    }
    uint16_t localPort = 0;
    if (local.ss_family == AF_INET) {
        localPort = ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
    } else if (local.ss_family == AF_INET6) {
        localPort = ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
    }
    // A connection this process made to the port has an ephemeral local port, so it is never matched.
    return localPort == port ? static_cast<uint64_t>(st.st_ino) : 0;
}

} // namespace

ConnectionDeadline::ConnectionDeadline(uint16_t port, int64_t limitMs)
    : m_Port(port), m_LimitMs(limitMs), m_Thread([this] { Run(); }) {}

ConnectionDeadline::~ConnectionDeadline() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void ConnectionDeadline::Run() {
    pthread_setname_np(pthread_self(), "rb-deadline");
    // A tenth of the limit between scans, so a connection lives at most 10 % past it.
    const auto interval = std::chrono::milliseconds(std::clamp<int64_t>(m_LimitMs / 10, 10, 500));
    std::unique_lock lock(m_Mutex);
    while (!m_Wake.wait_for(lock, interval, [this] { return m_Stop; })) {
        Scan();
    }
}

void ConnectionDeadline::Scan() {
    const int64_t now = SteadyMs();
    std::map<uint64_t, int64_t> seen;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        const uint64_t inode = ConnectionInode(fd, m_Port);
        if (inode == 0) {
            continue;
        }
        auto it = m_FirstSeenMs.find(inode);
        const int64_t first = it == m_FirstSeenMs.end() ? now : it->second;
        seen[inode] = first;
        if (now - first <= m_LimitMs) {
            continue;
        }
        // The number may have been closed and reused since fstat; a duplicate holds the socket while it is
        // checked again, so only the connection that overstayed is shut down.
        const int held = dup(fd);
        if (held < 0) {
            continue;
        }
        if (ConnectionInode(held, m_Port) == inode) {
            spdlog::warn("login service: a connection open for {} ms is closed", now - first);
            shutdown(held, SHUT_RDWR);
        }
        close(held);
        // Until its thread notices, the socket is still there; it is not shut down twice.
        seen[inode] = std::numeric_limits<int64_t>::max();
    }
    m_FirstSeenMs = std::move(seen);
}

} // namespace rb::server
