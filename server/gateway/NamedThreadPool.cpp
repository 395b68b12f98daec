#include "server/gateway/NamedThreadPool.h"

#include <pthread.h>

namespace rb::server {

NamedThreadPool::NamedThreadPool(size_t threads, const std::string& name) {
    for (size_t i = 0; i < std::max<size_t>(1, threads); ++i) {
        m_Threads.emplace_back([this, threadName = name + "-" + std::to_string(i)] {
            // Linux keeps 15 characters of a thread's name.
            pthread_setname_np(pthread_self(), threadName.substr(0, 15).c_str());
            Run();
        });
    }
}

NamedThreadPool::~NamedThreadPool() {
    shutdown();
}

void NamedThreadPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Wake.notify_one();
}

void NamedThreadPool::shutdown() {
    {
        std::lock_guard lock(m_Mutex);
        m_bStopping = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    m_Threads.clear();
}

void NamedThreadPool::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_bStopping || !m_Tasks.empty(); });
            if (m_Tasks.empty()) {
                return;
            }
            task = std::move(m_Tasks.front());
            m_Tasks.pop_front();
        }
        task();
    }
}

} // namespace rb::server
