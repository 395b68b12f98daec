// The frame splitter on a stream of mixed gateway frames, received in socket-sized reads, against a memcpy of the
// same stream in the same reads.
#include <cstring>
#include <random>
#include <string>

#include "RatioReport.h"
#include "framework/network/FrameSplitter.h"

namespace {

constexpr size_t kHead = 4;
// What one read from the socket hands over when the peer sends faster than the client reads.
constexpr size_t kRead = 16 * 1024;

// Heartbeats, small replies, an area-of-interest update, a stock page: about 1 MB of the gateway's frame layout.
const std::string& Stream() {
    static const std::string stream = [] {
        const size_t bodies[] = {2, 14, 40, 96, 400, 1500};
        std::mt19937 random(7);
        std::string s;
        while (s.size() < 1024 * 1024) {
            const size_t length = bodies[random() % std::size(bodies)];
            s += static_cast<char>(length & 0xff);
            s += static_cast<char>((length >> 8) & 0xff);
            s += static_cast<char>((length >> 16) & 0xff);
            s += '\0';
            s.append(length, static_cast<char>('a' + s.size() % 26));
        }
        return s;
    }();
    return stream;
}

void Memcpy(benchmark::State& state) {
    const std::string& stream = Stream();
    std::string buffer(kRead, '\0');
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kRead) {
            std::memcpy(buffer.data(), stream.data() + at, std::min(kRead, stream.size() - at));
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void Split(benchmark::State& state) {
    const std::string& stream = Stream();
    rb::framework::FrameSplitter splitter(kHead);
    size_t frames = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size();) {
            const auto space = splitter.FreeSpace();
            const size_t count = std::min({space.size(), kRead, stream.size() - at});
            std::memcpy(space.data(), stream.data() + at, count);
            splitter.Received(count);
            at += count;
            while (true) {
                if (const auto head = splitter.NextHead()) {
                    const auto* b = reinterpret_cast<const unsigned char*>(head->data());
                    splitter.ExpectBody(b[0] | b[1] << 8 | b[2] << 16);
                }
                const auto body = splitter.NextBody();
                if (!body) {
                    break;
                }
                benchmark::DoNotOptimize(body->data());
                ++frames;
            }
        }
    }
    benchmark::DoNotOptimize(frames);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

} // namespace

BENCHMARK(Memcpy);
BENCHMARK(Split);

int main(int argc, char** argv) {
    return rb::bench::RunAndReport(argc, argv, {{"frame splitter vs memcpy, mixed frames", "Memcpy", "Split", 0.5}});
}
