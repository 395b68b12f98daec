#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Wire.h"
#include "app/SessionRecord.h"
#include "app/SessionRecordReader.h"
#include "app/SessionRecordWriter.h"
#include "app/SessionRedaction.h"
#include "baseMsg.pb.h"
#include "cmd.pb.h"
#include "game.pb.h"
#include "net/MsgDef.h"

namespace {

using rb::RedactSecrets;
using rb::SessionRecord;
using rb::SessionRecordReader;
using rb::SessionRecordWriter;
using Kind = SessionRecord::Kind;
namespace fs = std::filesystem;

// Fields other than the kind and the time keep SessionRecord's defaults, so a test sets only those
// it is about.
SessionRecord Make(Kind kind, double time) {
    SessionRecord record;
    record.What = kind;
    record.Time = time;
    return record;
}

// One record of every kind, each field set to a value of its own.
std::vector<SessionRecord> EveryKind() {
    // The order matters: the damage test takes the first entry as the header, the second as a
    // frame and the last as the end record, and works out byte offsets from them.
    std::vector<SessionRecord> records;
    records.push_back(Make(Kind::Header, 0.0));
    records.back().Bytes = R"({"Client":"ringboard"})";
    records.push_back(Make(Kind::Frame, 0.016));
    records.push_back(Make(Kind::Connected, 0.02));
    records.back().Channel = "main";
    records.push_back(Make(Kind::Sent, 0.03));
    records.back().Channel = "main";
    records.back().MessageId = 10000;
    // The explicit length of 8 is needed because the bytes start with NUL; built from the bare
    // literal, the string would be empty.
    records.back().Bytes = std::string("\x00\x00\x00\x02\x10\x27\x08\x01", 8);
    records.push_back(Make(Kind::Received, 0.04));
    records.back().Channel = "main";
    // A negative id and bytes that are not valid UTF-8 must survive the round trip too.
    records.back().MessageId = -1;
    records.back().Bytes = "\xff\xfe";
    records.push_back(Make(Kind::PeerClosed, 0.05));
    records.back().Channel = "main";
    records.push_back(Make(Kind::ChannelError, 0.06));
    records.back().Channel = "second";
    records.back().Code = 3;
    records.back().Text = "Connection reset by peer";
    records.push_back(Make(Kind::HttpRequest, 0.07));
    // Bit 40 is set, so a serial squeezed into 32 bits on the way would read back as 0. The failed
    // answer further down carries the same serial as this request.
    records.back().Serial = 1ull << 40;
    records.back().Text = "POST";
    records.back().Uri = "http://127.0.0.1:8088/login";
    records.back().Bytes = R"({"Version":"1.0.0"})";
    records.push_back(Make(Kind::HttpAnswer, 0.08));
    records.back().Serial = 1ull << 40;
    records.back().bNetworkError = true;
    records.back().Text = "Couldn't connect to server";
    records.push_back(Make(Kind::HttpAnswer, 0.09));
    records.back().Serial = 7;
    records.back().Code = 503;
    records.back().Bytes = "busy";
    records.push_back(Make(Kind::Input, 0.1));
    records.back().InputKind = 1;
    records.back().Code = 2;
    records.back().bDown = true;
    records.back().X = 12.5f;
    records.back().Y = -3.0f;
    records.push_back(Make(Kind::Input, 0.1));
    records.back().InputDevice = 1;
    records.back().InputKind = 4;
    records.back().X = 270.0f;
    records.back().Y = 480.0f;
    // Fractions such as 0.5 and -1 have exact float values, so the round trip can be compared with
    // plain equality.
    records.back().DX = 0.5f;
    records.back().DY = -1.0f;
    records.back().Text = "录像";
    records.push_back(Make(Kind::End, 12.5));
    records.back().Code = 1;
    return records;
}

// The head is the magic followed by the version's four bytes in memory order. Passing another
// version yields a head that is well formed but of a version the reader must refuse.
std::string Head(std::uint32_t version = SessionRecord::Version) {
    std::string head(SessionRecord::Magic);
    head.append(reinterpret_cast<const char*>(&version), sizeof version);
    return head;
}

// Records follow the head back to back with nothing in between, so a record's offset is the head's
// size plus the encoded sizes of the records before it.
std::string Encoded(const std::vector<SessionRecord>& records) {
    std::string bytes = Head();
    for (const SessionRecord& record : records) {
        bytes += SessionRecordWriter::Encode(record);
    }
    return bytes;
}

// A record framed with a valid checksum around any kind byte and payload, as a faulty writer would make it.
std::string RawRecord(std::uint8_t kind, const std::string& payload) {
    // The layout is one kind byte, four length bytes, the payload and four checksum bytes. For
    // kind 2 and "abc" that makes 1 + 4 + 3 + 4 = 12 bytes, with a length of 3.
    std::string out(1, static_cast<char>(kind));
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out += payload;
    // The checksum is taken before it is appended, so it covers the kind, the length and the
    // payload but not itself.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())));
    out.append(reinterpret_cast<const char*>(&crc), sizeof crc);
    return out;
}

TEST(SessionRecordFile, EveryKindReadsBackAsWrittenFromAnOwnerOnlyFile) {
    const fs::path path = fs::temp_directory_path() / ("rb-record-" + std::to_string(::getpid()) + ".rec");
    // A file left by someone else's umask must not stay readable by others once it holds a session.
    std::ofstream(path) << "old";
    // This gives mode 0744. A mode passed when opening a file counts only on creation, so the
    // writer has to tighten a file that already exists to reach the 0600 expected below.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const std::vector<SessionRecord> written = EveryKind();
    {
        // The inner scope destroys the writer before the file's mode and contents are looked at.
        SessionRecordWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), error)) << error;
        for (const SessionRecord& record : written) {
            writer.Write(record);
        }
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::vector<SessionRecord> read;
    std::string error;
    ASSERT_TRUE(SessionRecordReader::ReadFile(path.string(), read, error)) << error;
    // Removed before the comparisons, so a mismatch leaves nothing behind in the temp folder.
    fs::remove(path);
    // Fatal on purpose: the loop indexes both vectors by the size of the one read back.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(SessionRecord::KindName(written[i].What));
        EXPECT_EQ(read[i].What, written[i].What);
        EXPECT_EQ(read[i].Time, written[i].Time);
        EXPECT_EQ(read[i].Channel, written[i].Channel);
        EXPECT_EQ(read[i].MessageId, written[i].MessageId);
        EXPECT_EQ(read[i].Bytes, written[i].Bytes);
        EXPECT_EQ(read[i].Code, written[i].Code);
        EXPECT_EQ(read[i].Text, written[i].Text);
        EXPECT_EQ(read[i].Uri, written[i].Uri);
        EXPECT_EQ(read[i].Serial, written[i].Serial);
        EXPECT_EQ(read[i].bNetworkError, written[i].bNetworkError);
        EXPECT_EQ(read[i].InputDevice, written[i].InputDevice);
        EXPECT_EQ(read[i].InputKind, written[i].InputKind);
        EXPECT_EQ(read[i].bDown, written[i].bDown);
        EXPECT_EQ(read[i].X, written[i].X);
        EXPECT_EQ(read[i].Y, written[i].Y);
        EXPECT_EQ(read[i].DX, written[i].DX);
        EXPECT_EQ(read[i].DY, written[i].DY);
    }
}

TEST(SessionRecordFile, AWrongVersionOrADamagedFileIsRefusedWithWhatIsWrong) {
    const std::vector<SessionRecord> records = EveryKind();
    const std::string good = Encoded(records);
    // Byte offsets of the first two records; the reader's messages name the start of the damaged
    // record, so these are the numbers expected in them.
    const std::size_t firstRecord = Head().size();
    const std::size_t secondRecord = firstRecord + SessionRecordWriter::Encode(records[0]).size();
    const std::string header = SessionRecordWriter::Encode(records[0]);
    const std::string frame = SessionRecordWriter::Encode(records[1]);
    std::string flipped = good;
    // Offset 0 is the kind and 1 to 4 the length, so offset 6 is the payload's second byte. The
    // length stays intact and only the checksum can reveal the change.
    flipped[secondRecord + 6] ^= 0x01;
    std::string longer = Head() + header + frame;
    // The lowest length byte becomes 127, more than what is left after a single frame record. In
    // the full recording enough bytes follow for that length to fit, and the checksum would fail
    // instead, hence the short file.
    longer[secondRecord + 1] = 0x7f;

    // Message is only a part of the expected error. For a cut inside a record the offset is where
    // that record starts, not where the bytes run out: dropping 3 bytes from the end still reports
    // the start of the last record.
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"another kind of file", "{\"Client\":\"ringboard\"}", "t.rec is not a session recording"},
        {"a later version", Head(2) + header, "t.rec is of version 2; this client reads version 1 only"},
        {"cut inside the head", good.substr(0, 10), "t.rec is damaged: it ends inside its head"},
        {"cut inside a record", good.substr(0, good.size() - 3),
         "damaged at byte " + std::to_string(good.size() - SessionRecordWriter::Encode(records.back()).size())},
        {"a length past the end", longer, "damaged at byte " + std::to_string(secondRecord) + ": a record of"},
        {"a changed byte", flipped,
         "damaged at byte " + std::to_string(secondRecord) + ": the record's checksum does not match"},
        {"an unknown kind", Head() + header + RawRecord(42, std::string(8, '\0')), "unknown record kind 42"},
        {"a payload shorter than its fields", Head() + header + RawRecord(2, "abc"),
         "the frame record's fields do not read as one"},
        {"input for no device", Head() + header + SessionRecordWriter::Encode([] {
                                    // Encode gives this record a matching checksum, so only the
                                    // reader's own check of the device number can refuse it.
                                    SessionRecord input = Make(Kind::Input, 0.0);
                                    input.InputDevice = 2;
                                    return input;
                                }()),
         "the input record's fields do not read as one"},
        {"no header first", Head() + frame, "damaged at byte " + std::to_string(firstRecord) + ": the first record"},
        {"a record after the end", good + frame, "a record after the end"},
        {"nothing but the head", Head(), "it holds no header"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        std::vector<SessionRecord> read;
        std::string error;
        EXPECT_FALSE(SessionRecordReader::Parse(test.Bytes, "t.rec", read, error));
        EXPECT_NE(error.find(test.Message), std::string::npos) << error;
        // Several cases have a good header before the damage; even so, a refused file hands out no
        // records at all.
        EXPECT_TRUE(read.empty());
    }
    // Without its end record (the client crashed) the file is still whole.
    std::vector<SessionRecord> read;
    std::string error;
    EXPECT_TRUE(SessionRecordReader::Parse(
        good.substr(0, good.size() - SessionRecordWriter::Encode(records.back()).size()), "t.rec", read, error))
        << error;
    EXPECT_EQ(read.size(), records.size() - 1);
}

// A gateway frame as the client writes it: 3 bytes of length, a flag, the id, the body.
std::string Frame(int id, const google::protobuf::Message& message) {
    const std::string body = message.SerializeAsString();
    std::string frame(rb::Wire::BodyOffset, '\0');
    rb::Wire::WriteHead(frame.data(), static_cast<std::uint16_t>(id), body.size());
    return frame + body;
}

TEST(SessionRecordRedaction, SecretsBecomeThePlaceholderAndEverythingElseIsKept) {
    rb::MsgDef::Instance().Init();
    ptm::ClientVertifyReq verify;
    verify.set_source(2);
    verify.set_uid(1003);
    verify.set_token("f00dfeedf00dfeedf00dfeedf00dfeed");
    ptm::ClientVertifyReq verifyRedacted = verify;
    verifyRedacted.set_token(std::string(rb::RedactedSecret));
    ptm::ClientVertifyReq noToken = verify;
    noToken.clear_token();
    ptm::DebugCmd debug;
    debug.set_cmd("GetMoney");
    debug.set_val(500);
    debug.set_token("5731R^)%)!$wqzmcrt:ke");
    ptm::DebugCmd debugRedacted = debug;
    debugRedacted.set_token(std::string(rb::RedactedSecret));
    ptm::IntoNodeReq into;
    into.set_nodeid(7);
    const std::string verifyFrame = Frame(ptm::Cmd_ClientVertifyReq, verify);
    const std::string undecodable = verifyFrame.substr(0, verifyFrame.size() - 4);

    struct Case {
        const char* What;
        Kind Record;
        std::string Bytes;
        std::string Redacted;
        std::string Secret;
    } cases[] = {
        {"the verify frame's token", Kind::Sent, verifyFrame, Frame(ptm::Cmd_ClientVertifyReq, verifyRedacted),
         verify.token()},
        {"the debug command's token, its other fields kept", Kind::Sent, Frame(ptm::Cmd_DebugCmd, debug),
         Frame(ptm::Cmd_DebugCmd, debugRedacted), debug.token()},
        {"a frame without secrets", Kind::Received, Frame(ptm::Cmd_IntoNodeReq, into),
         Frame(ptm::Cmd_IntoNodeReq, into), ""},
        {"a verify frame with no token", Kind::Sent, Frame(ptm::Cmd_ClientVertifyReq, noToken),
         Frame(ptm::Cmd_ClientVertifyReq, noToken), ""},
        {"a frame that does not decode", Kind::Received, undecodable, undecodable, ""},
        {"the login body's password and user, its order and the null token kept", Kind::HttpRequest,
         R"({"User":"AB12","Password":"qwbnek319284","Token":null,"Channel":null,"ClientVer":"1.0.0","Data":null})",
         R"({"User":"REDACTED","Password":"REDACTED","Token":null,"Channel":null,"ClientVer":"1.0.0","Data":null})",
         "qwbnek319284"},
        {"device and user identifiers of any case, the account number kept", Kind::HttpAnswer,
         R"({"UID":1003,"Data":{"deviceId":"phone-7","UserID":"AB12","Username":"乙方"}})",
         R"({"UID":1003,"Data":{"deviceId":"REDACTED","UserID":"REDACTED","Username":"乙方"}})", "phone-7"},
        {"the login answer's token", Kind::HttpAnswer,
         R"({"Result":0,"UID":1003,"Token":"f00dfeed","LobbyAddr":"127.0.0.1:9000"})",
         R"({"Result":0,"UID":1003,"Token":"REDACTED","LobbyAddr":"127.0.0.1:9000"})", "f00dfeed"},
        {"nested members, of any case", Kind::HttpAnswer,
         R"({"Data":{"list":[{"SESSION_TOKEN":"s3cr3t"}],"n":1.5},"passwordHint":7,"Token":""})",
         R"({"Data":{"list":[{"SESSION_TOKEN":"REDACTED"}],"n":1.5},"passwordHint":"REDACTED","Token":""})", "s3cr3t"},
        {"a JSON body without secrets, spacing kept", Kind::HttpRequest, R"({ "Version" : "1.0.0" })",
         R"({ "Version" : "1.0.0" })", ""},
        {"a body that is not JSON", Kind::HttpAnswer, "503 busy", "503 busy", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        SessionRecord record = Make(test.Record, 1.0);
        record.Bytes = test.Bytes;
        RedactSecrets(record);
        EXPECT_EQ(record.Bytes, test.Redacted);
        if (!test.Secret.empty()) {
            EXPECT_EQ(record.Bytes.find(test.Secret), std::string::npos);
        }
        // A redacted record redacts to itself: the replay redacts what the client echoes of it.
        RedactSecrets(record);
        EXPECT_EQ(record.Bytes, test.Redacted);
    }
}

} // namespace
