#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/network/FrameSplitter.h"

namespace {

using rb::framework::FrameSplitter;

// A two-byte little-endian length head, then that many body bytes.
std::string Frame(const std::string& body) {
    return std::string{static_cast<char>(body.size() & 0xff), static_cast<char>(body.size() >> 8)} + body;
}

// Feeds `stream` in reads of at most `readSize` bytes, as a socket would, and answers every body cut from it.
std::vector<std::string> Split(FrameSplitter& splitter, const std::string& stream, size_t readSize) {
    std::vector<std::string> bodies;
    size_t at = 0;
    while (at < stream.size()) {
        const auto space = splitter.FreeSpace();
        EXPECT_FALSE(space.empty());
        const size_t count = std::min({space.size(), readSize, stream.size() - at});
        std::memcpy(space.data(), stream.data() + at, count);
        splitter.Received(count);
        at += count;
        while (true) {
            if (const auto head = splitter.NextHead()) {
                splitter.ExpectBody(static_cast<unsigned char>((*head)[0]) | static_cast<unsigned char>((*head)[1])
                                                                                 << 8);
            }
            const auto body = splitter.NextBody();
            if (!body) {
                break;
            }
            bodies.emplace_back(*body);
        }
    }
    return bodies;
}

TEST(FrameSplitter, CutsTheSameFramesWhateverTheReadsAre) {
    // Empty bodies, bodies cut inside the head and inside the body, and one larger than the whole buffer.
    const std::vector<std::string> bodies = {"", "a", std::string(300, 'b'), "", std::string(5000, 'c'), "dd"};
    std::string stream;
    for (const auto& body : bodies) {
        stream += Frame(body);
    }
    for (size_t readSize : {size_t{1}, size_t{3}, size_t{7}, size_t{1000}, stream.size()}) {
        FrameSplitter splitter(2, 1024);
        EXPECT_EQ(Split(splitter, stream, readSize), bodies) << "reads of " << readSize;
        EXPECT_EQ(splitter.Buffered(), 0u);
    }
}

TEST(FrameSplitter, KeepsAPartialFrameUntilTheRestArrives) {
    FrameSplitter splitter(2, 64);
    const std::string frame = Frame("hello");
    EXPECT_TRUE(Split(splitter, frame.substr(0, 4), 64).empty());
    EXPECT_EQ(Split(splitter, frame.substr(4), 64), std::vector<std::string>{"hello"});
}

} // namespace
