#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rb::server {

// The HTTP library's task queue with a set number of threads, each named (name-0, name-1, ...) so that top, perf
// and gdb tell them apart. The library's own pool has no names.
class NamedThreadPool : public httplib::TaskQueue {
public:
    NamedThreadPool(size_t threads, const std::string& name);
    ~NamedThreadPool() override;
    NamedThreadPool(const NamedThreadPool&) = delete;
    NamedThreadPool& operator=(const NamedThreadPool&) = delete;

    void enqueue(std::function<void()> task) override;
    // Runs what is queued, then ends the threads.
    void shutdown() override;

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Tasks;
    bool m_bStopping = false;
    std::vector<std::thread> m_Threads;
};

} // namespace rb::server
