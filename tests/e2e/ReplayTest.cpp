#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "ReplayLines.h"
#include "TextFile.h"
#include "app/SessionRecordReader.h"
#include "app/SessionRecordWriter.h"
#include "app/SessionRedaction.h"
#include "app/SessionReplay.h"
#include "net/MsgDef.h"

namespace {

namespace fs = std::filesystem;
using rb::SessionRecord;

using rb::test::Outcome;

// The client with fixed test arguments.
Outcome Ringboard(const std::string& arguments) {
    return rb::test::RunCommand(std::string(RB_RINGBOARD) + " " + arguments);
}

// The play log's lines ("[   1.23] ..."), stamps included: a replay runs on the recorded clock, so even the
// stamps must agree. Left out are the lines that differ by design (a replay has no server, and a data folder of
// its own).
std::vector<std::string> PlayLines(const std::string& output) {
    static const std::regex play(R"(^\[ *[0-9]+\.[0-9]{2}\] (.*)$)");
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, match, play)) {
            continue;
        }
        if (!rb::test::DiffersOnReplay(match[1])) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<SessionRecord> Read(const fs::path& path) {
    std::vector<SessionRecord> records;
    std::string error;
    EXPECT_TRUE(rb::SessionRecordReader::ReadFile(path.string(), records, error)) << error;
    return records;
}

void Write(const fs::path& path, const std::vector<SessionRecord>& records) {
    rb::SessionRecordWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path.string(), error)) << error;
    for (const SessionRecord& record : records) {
        writer.Write(record);
    }
}

// A session against the in-process server, headless: an autopilot names a new player and plays three turns
// beside a computer player. It is played back whole (the autopilot again with it), then edited to diverge.
TEST(ReplayTest, ARecordedSessionReplaysToTheSamePlayLogAndAnEditedOneStopsAtItsFirstDifference) {
    const fs::path folder = fs::temp_directory_path() / ("rb-replay-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    const std::string client =
        "--headless --data-dir " + (folder / "data").string() + " --device-id replay-" + std::to_string(::getpid());
    const fs::path recording = folder / "session.rec";
    const Outcome recorded = Ringboard(
        client + " --ai-players 1 --bot buyer --seed 5 --turns 3 --quit-after 60 --record " + recording.string());
    ASSERT_EQ(recorded.Status, 0) << recorded.Output;
    ASSERT_NE(recorded.Output.find("bot: 3 turns played"), std::string::npos) << recorded.Output;

    // The file is handed to developers: neither the login password nor the session token (48 hex digits, in the
    // login answer and the verify frame) is anywhere in it, nor the device identifier (in the header) or the
    // login user identifier made from it (64 hex digits, in the login body); the placeholder stands in all five
    // places.
    const std::string raw = rb::test::ReadTextFile(recording);
    EXPECT_EQ(raw.find("qwbnek319284"), std::string::npos);
    EXPECT_FALSE(std::regex_search(raw, std::regex("[0-9a-f]{48}")));
    EXPECT_EQ(raw.find("replay-" + std::to_string(::getpid())), std::string::npos);
    EXPECT_FALSE(std::regex_search(raw, std::regex("[0-9A-F]{64}")));
    std::size_t placeholders = 0;
    for (auto at = raw.find(rb::RedactedSecret); at != std::string::npos; at = raw.find(rb::RedactedSecret, at + 1)) {
        ++placeholders;
    }
    EXPECT_EQ(placeholders, 5u);

    // No server and no network: the ports of the recording are closed now, and the replay opens none. The
    // developer's own password is not the player's: both are the placeholder once redacted.
    const Outcome replay = rb::test::RunCommand("RINGBOARD_LOGIN_PASSWORD=developers-own " + std::string(RB_RINGBOARD) +
                                                " --headless --replay " + recording.string());
    EXPECT_EQ(replay.Status, 0) << replay.Output;
    EXPECT_NE(replay.Output.find("no network"), std::string::npos) << replay.Output;
    EXPECT_EQ(PlayLines(replay.Output), PlayLines(recorded.Output)) << replay.Output;
    EXPECT_EQ(replay.Output.find("error"), std::string::npos) << replay.Output;

    std::vector<SessionRecord> records = Read(recording);
    // The second frame the client sent made a heartbeat (its id in the head's last two bytes, little-endian).
    int frame = 0;
    int sent = 0;
    SessionRecord* edited = nullptr;
    for (SessionRecord& record : records) {
        if (record.What == SessionRecord::Kind::Sent && ++sent == 2) {
            edited = &record;
            break;
        }
        frame += record.What == SessionRecord::Kind::Sent || record.What == SessionRecord::Kind::Received ? 1 : 0;
    }
    ASSERT_NE(edited, nullptr);
    ASSERT_GE(edited->Bytes.size(), 6u);
    const int sentId = edited->MessageId;
    constexpr int kHeartBeat = 10003;
    ASSERT_NE(sentId, kHeartBeat);
    edited->MessageId = kHeartBeat;
    edited->Bytes[4] = static_cast<char>(kHeartBeat & 0xff);
    edited->Bytes[5] = static_cast<char>(kHeartBeat >> 8);
    const fs::path diverging = folder / "diverging.rec";
    Write(diverging, records);

    const Outcome stopped = Ringboard("--headless --replay " + diverging.string());
    rb::MsgDef::Instance().Init();
    EXPECT_EQ(stopped.Status, 1) << stopped.Output;
    const std::string expected = "the replay diverged from the recording: gateway frame #" + std::to_string(frame) +
                                 " (sent) differs: expected HeartBeat (10003) on main, got " +
                                 rb::SessionReplay::MessageLabel(sentId) + " on main";
    EXPECT_NE(stopped.Output.find("error] " + expected), std::string::npos) << expected << "\n" << stopped.Output;
    EXPECT_NE(stopped.Output.find("] quit"), std::string::npos) << stopped.Output;

    // In a window the player is shown it in a box, which waits for them (here the time limit ends it).
    ASSERT_EQ(rb::test::RunCommand("command -v xvfb-run").Status, 0) << "xvfb-run is missing";
    const Outcome shown =
        rb::test::RunInWindow(std::string(RB_RINGBOARD) + " --quit-after 3 --replay " + diverging.string());
    EXPECT_EQ(shown.Status, 1) << shown.Output;
    EXPECT_NE(shown.Output.find("] box \"回放与录像不符，确定后退出。\\x0a" + expected + "\""), std::string::npos)
        << shown.Output;
    fs::remove_all(folder);
}

TEST(ReplayTest, AFileOfAnotherVersionOrDamagedIsRefusedBeforeTheClientStarts) {
    const fs::path folder = fs::temp_directory_path() / ("rb-refused-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SessionRecord header;
    header.What = SessionRecord::Kind::Header;
    header.Bytes = "{}";
    SessionRecord end;
    end.What = SessionRecord::Kind::End;
    const fs::path whole = folder / "whole.rec";
    Write(whole, {header, end});
    std::ifstream in(whole, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    std::string later = bytes;
    later[SessionRecord::Magic.size()] = 2;
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"a later version", later, "is of version 2; this client reads version 1 only"},
        {"cut inside its last record", bytes.substr(0, bytes.size() - 3), "is damaged at byte "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        const fs::path file = folder / "refused.rec";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << test.Bytes;
        const Outcome replay = Ringboard("--headless --replay " + file.string());
        EXPECT_EQ(replay.Status, 1) << replay.Output;
        EXPECT_NE(replay.Output.find("ringboard: the recording " + file.string() + " " + test.Message),
                  std::string::npos)
            << replay.Output;
        EXPECT_EQ(replay.Output.find("procedure"), std::string::npos) << replay.Output;
    }
    fs::remove_all(folder);
}

} // namespace
