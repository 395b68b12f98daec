#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rb::server {

// Wall-clock milliseconds since the Unix epoch. Rules that span minutes or days (house ownership, forced
// stops, daily ad limits, hourly prices, heartbeat timeouts) read time only through this, so tests step it.
class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t NowMs() const = 0;
};

class SystemClock final : public IClock {
public:
    int64_t NowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public IClock {
public:
    explicit ManualClock(int64_t startMs = 1'700'000'000'000) : m_Now(startMs) {}
    int64_t NowMs() const override { return m_Now.load(); }
    void Advance(int64_t ms) { m_Now += ms; }
    void Set(int64_t ms) { m_Now = ms; }

private:
    std::atomic<int64_t> m_Now;
};

} // namespace rb::server
