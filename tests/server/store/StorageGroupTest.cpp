#include "server/game/GameState.h"

#include "RecordingSink.h"

#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace rb::server::test {
namespace {

// A second connection to the database file: what a restarted server would read.
class Reader {
public:
    explicit Reader(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &m_Db), SQLITE_OK); }
    ~Reader() { sqlite3_close(m_Db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    int64_t AdTimes(uint64_t pid) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_Db, "SELECT ad_times FROM players WHERE id = ?1", -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, static_cast<int64_t>(pid));
        const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    // Takes the write lock, as a backup or an operator's shell would.
    void Lock() { EXPECT_EQ(sqlite3_exec(m_Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); }
    void Unlock() { sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr); }

private:
    sqlite3* m_Db = nullptr;
};

// Records each frame with what the database file held when the frame went out.
struct StoredWhenSent final : IMessageSink {
    struct Sent {
        uint64_t Player;
        uint16_t Id;
        int64_t StoredAdsA;
        int64_t StoredAdsB;
    };
    void Deliver(uint64_t pid, const Frame::Bytes& frame) override {
        Frames.Deliver(pid, frame);
        const auto id = Wire::ReadId(reinterpret_cast<const uint8_t*>(frame->data()) + Wire::HeadLength);
        Log.push_back({pid, id, Db->AdTimes(A), Db->AdTimes(B)});
    }
    Recorder Frames;
    std::vector<Sent> Log;
    Reader* Db = nullptr;
    uint64_t A = 0, B = 0;
};

class StorageGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        BoardData = Board::Load(std::string(RB_ASSET_ROOT) + "/Scenes/Main.stage", error);
        ASSERT_TRUE(BoardData) << error;
        ASSERT_TRUE(Db.Open(Path, error, 50)) << error;
        Read = std::make_unique<Reader>(Path);
        Sink.Db = Read.get();
        Game = std::make_unique<GameState>(Settings, *BoardData, Db, Clock, Sink);
        Sink.A = Join("A");
        Sink.B = Join("B");
        Sink.Log.clear();
        Sink.Frames.Frames.clear();
    }
    void TearDown() override {
        Game.reset();
        Read.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(Path + suffix);
        }
    }

    uint64_t Join(const std::string& key) {
        const uint64_t pid = Game->RegisterUser(key).value_or(0);
        EXPECT_NE(pid, 0u);
        Game->Connect(pid, 1);
        EXPECT_TRUE(Game->Handle(pid, ptm::Cmd_EnterCellReq, ptm::EnterCellReq()));
        return pid;
    }

    const std::string Path = "/tmp/rb-storage-group-" + std::to_string(getpid()) + ".db";
    ServerSettings Settings;
    std::optional<Board> BoardData;
    Storage Db;
    ManualClock Clock;
    std::unique_ptr<Reader> Read;
    StoredWhenSent Sink;
    std::unique_ptr<GameState> Game;
};

TEST_F(StorageGroupTest, HeldRequestsShareOneCommitAndNothingOfThemIsSentBeforeIt) {
    const uint64_t a = Sink.A, b = Sink.B;
    Game->HoldCommits();
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    ASSERT_TRUE(Game->Handle(b, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    // A query changes nothing, but its answer must not overtake the answer before it.
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_RankBoardReq, ptm::RankBoardReq()));
    EXPECT_TRUE(Sink.Log.empty()) << "a frame went out before its commit";
    EXPECT_EQ(Read->AdTimes(a), 0);
    EXPECT_EQ(Read->AdTimes(b), 0);

    ASSERT_TRUE(Game->Commit());
    ASSERT_FALSE(Sink.Log.empty());
    for (const auto& sent : Sink.Log) {
        EXPECT_EQ(sent.StoredAdsA, 1) << "frame " << sent.Id << " to " << sent.Player;
        EXPECT_EQ(sent.StoredAdsB, 1) << "frame " << sent.Id << " to " << sent.Player;
    }
    const auto toA = FrameIds(Sink.Frames, a);
    const auto resp = std::find(toA.begin(), toA.end(), ptm::Cmd_AdRewardResp);
    const auto rank = std::find(toA.begin(), toA.end(), ptm::Cmd_RankBoardResp);
    ASSERT_NE(resp, toA.end());
    EXPECT_LT(resp, rank) << "frames keep the order they were made in";
    ASSERT_TRUE(Sink.Frames.Last<ptm::AdRewardResp>(b, ptm::Cmd_AdRewardResp));

    // Not held, each request is stored before its own answer goes.
    Sink.Log.clear();
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    ASSERT_FALSE(Sink.Log.empty());
    EXPECT_EQ(Sink.Log.front().StoredAdsA, 2);
}

TEST_F(StorageGroupTest, AGroupThatCannotBeStoredTellsItsRequestersOnceAndNobodyElseAnything) {
    const uint64_t a = Sink.A, b = Sink.B;
    Read->Lock();
    Game->HoldCommits();
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    ASSERT_TRUE(Game->Handle(b, ptm::Cmd_ThrowDiceReq, ptm::ThrowDiceReq()));
    // A query of the group stores nothing and is answered: the database being locked stalls no reader.
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_RankBoardReq, ptm::RankBoardReq()));
    EXPECT_FALSE(Game->Commit());
    Read->Unlock();
    EXPECT_EQ(FrameIds(Sink.Frames, a), (std::vector<uint16_t>{ptm::Cmd_ServerError, ptm::Cmd_RankBoardResp}));
    EXPECT_EQ(FrameIds(Sink.Frames, b), std::vector<uint16_t>{ptm::Cmd_ServerError});
    for (const uint64_t pid : {a, b}) {
        const auto err = Sink.Frames.Last<ptm::ServerError>(pid, ptm::Cmd_ServerError);
        ASSERT_TRUE(err);
        EXPECT_EQ(err->errcode(), ptm::UnkownError);
    }

    // Refused before anything changed: the next try is the first ad of the day, and is stored.
    Sink.Log.clear();
    Sink.Frames.Frames.clear();
    ASSERT_TRUE(Game->Handle(a, ptm::Cmd_AdRewardReq, ptm::AdRewardReq()));
    ASSERT_TRUE(Sink.Frames.Last<ptm::AdRewardResp>(a, ptm::Cmd_AdRewardResp));
    EXPECT_EQ(Sink.Frames.Last<ptm::AdRewardResp>(a, ptm::Cmd_AdRewardResp)->err(), ptm::NoneError);
    EXPECT_EQ(Read->AdTimes(a), 1);
}

} // namespace
} // namespace rb::server::test
