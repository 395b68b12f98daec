#include "server/store/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace rb::server::test {
namespace {

TEST(StorageLog, TendingBetweenRoundsCopiesTheLogBackBeforeTheWriterWouldAndLosesNothing) {
    const std::string path = "/tmp/rb-storage-log-" + std::to_string(getpid()) + ".db";
    const auto logBytes = [&] { return std::filesystem::file_size(path + "-wal"); };
    uintmax_t most = 0;
    {
        Storage db;
        std::string error;
        ASSERT_TRUE(db.Open(path, error)) << error;
        for (int round = 1; round <= 3000; ++round) {
            {
                Storage::Transaction t(db);
                db.SaveMeta("round", round);
            }
            db.TendLog();
            most = std::max(most, logBytes());
        }
    }
    // A page and its frame header per round; the writer alone would let the log reach 4,000 of them.
    EXPECT_LT(most, 1100u * (4096 + 24));
    Storage again;
    std::string error;
    ASSERT_TRUE(again.Open(path, error)) << error;
    EXPECT_EQ(again.LoadMeta("round", 0), 3000);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
}

} // namespace
} // namespace rb::server::test
