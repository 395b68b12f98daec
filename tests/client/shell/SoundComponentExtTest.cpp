#include "shell/SoundComponentExt.h"

#include <gtest/gtest.h>

using Split = rb::SoundComponentExt::SoundWithSuffix;

namespace {

TEST(SoundComponentExtTest, SplitsTheNameAtItsFirstTwoDots) {
    struct Case {
        const char* Name;
        const char* Asset;
        const char* Suffix;
    };
    const Case cases[] = {
        {"click", "click", "wav"}, {"reward.mp3", "reward", "mp3"}, {"a.b.c", "a", "b"}, {"trailing.", "trailing", ""},
        {"", "", "wav"},
    };
    for (const Case& c : cases) {
        Split split = Split::Split(c.Name);
        EXPECT_EQ(split.SoundAsst, c.Asset) << c.Name;
        EXPECT_EQ(split.Suffix, c.Suffix) << c.Name;
    }
}

} // namespace
