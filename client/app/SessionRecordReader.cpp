#include "app/SessionRecordReader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace rb {

namespace {

using Kind = SessionRecord::Kind;

// Takes fields off one record's payload; any read past its end leaves it failed.
class PayloadCursor {
public:
    explicit PayloadCursor(std::string_view bytes) : m_Bytes(bytes) {}

    // Copies the bytes in the machine's own byte order; memcpy is needed because fields sit at
    // unaligned offsets. A failed read gives zero, so callers can read on and ask Whole once at
    // the end.
    template <class T>
    T Scalar() {
        T value{};
        if (!Take(sizeof(T))) {
            return value;
        }
        // Take has already moved past the field, hence the step back.
        std::memcpy(&value, m_Bytes.data() + m_At - sizeof(T), sizeof(T));
        return value;
    }
    // A 32-bit length, then that many bytes: "login" takes 4 + 5 = 9. If the length itself cannot
    // be read, Take(0) still fails, because the failure sticks.
    std::string Text() {
        const auto length = Scalar<std::uint32_t>();
        if (!Take(length)) {
            return {};
        }
        return std::string(m_Bytes.substr(m_At - length, length));
    }
    // Every field read, and nothing left over.
    bool Whole() const { return !m_bFailed && m_At == m_Bytes.size(); }

private:
    bool Take(std::size_t count) {
        // Compared with what is left, which cannot wrap since m_At stays within the size. With 3
        // bytes left a 4-byte read fails, and so does a 1-byte read after it.
        if (m_bFailed || count > m_Bytes.size() - m_At) {
            m_bFailed = true;
            return false;
        }
        m_At += count;
        return true;
    }

    // Only a view: the payload must outlive the cursor.
    std::string_view m_Bytes;
    std::size_t m_At = 0;
    bool m_bFailed = false;
};

// Relies on the kinds being numbered without gaps and Input being the last; a kind added after it
// has to become the upper bound.
bool KnownKind(std::uint8_t kind) {
    return kind >= static_cast<std::uint8_t>(Kind::Header) && kind <= static_cast<std::uint8_t>(Kind::Input);
}

// Each payload starts with the time, and the order of the reads is the file's layout, so they
// cannot be rearranged.
std::optional<SessionRecord> Decode(Kind kind, std::string_view payload) {
    PayloadCursor in(payload);
    SessionRecord record;
    record.What = kind;
    record.Time = in.Scalar<double>();
    switch (kind) {
    case Kind::Header:
        record.Bytes = in.Text();
        break;
    case Kind::Frame:
        break;
    case Kind::Connected:
    case Kind::PeerClosed:
        record.Channel = in.Text();
        break;
    case Kind::Sent:
    case Kind::Received:
        record.Channel = in.Text();
        record.MessageId = in.Scalar<std::int32_t>();
        record.Bytes = in.Text();
        break;
    case Kind::ChannelError:
        record.Channel = in.Text();
        record.Code = in.Scalar<std::int32_t>();
        record.Text = in.Text();
        break;
    case Kind::HttpRequest:
        record.Serial = in.Scalar<std::uint64_t>();
        record.Text = in.Text();
        record.Uri = in.Text();
        record.Bytes = in.Text();
        break;
    case Kind::HttpAnswer:
        record.Serial = in.Scalar<std::uint64_t>();
        record.bNetworkError = in.Scalar<std::uint8_t>() != 0;
        record.Code = in.Scalar<std::int32_t>();
        record.Text = in.Text();
        record.Bytes = in.Text();
        break;
    case Kind::End:
        record.Code = in.Scalar<std::int32_t>();
        break;
    case Kind::Input:
        record.InputDevice = in.Scalar<std::uint8_t>();
        record.InputKind = in.Scalar<std::uint8_t>();
        record.Code = in.Scalar<std::int32_t>();
        record.bDown = in.Scalar<std::uint8_t>() != 0;
        record.X = in.Scalar<float>();
        record.Y = in.Scalar<float>();
        record.DX = in.Scalar<float>();
        record.DY = in.Scalar<float>();
        record.Text = in.Text();
        break;
    }
    // One check covers all reads above. A Frame payload must be exactly 8 bytes; a ninth is
    // refused as surely as a missing one.
    if (!in.Whole() || (kind == Kind::Input && record.InputDevice > 1)) {
        return std::nullopt;
    }
    return record;
}

// Does no bounds check; callers make sure that four bytes follow the offset.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

} // namespace

bool SessionRecordReader::ReadFile(const std::string& path, std::vector<SessionRecord>& records, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the recording " + path;
        return false;
    }
    // Read whole into one string: the browser build's C++ library has no ostringstream::view.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, path, records, error);
}

bool SessionRecordReader::Parse(std::string_view bytes, const std::string& name, std::vector<SessionRecord>& records,
                                std::string& error) {
    records.clear();
    const std::size_t headLength = SessionRecord::Magic.size() + sizeof(std::uint32_t);
    // Tested before the head's length, so a short file of another sort is called no recording
    // rather than a damaged one.
    if (bytes.size() < SessionRecord::Magic.size() ||
        bytes.substr(0, SessionRecord::Magic.size()) != SessionRecord::Magic) {
        error = name + " is not a session recording";
        return false;
    }
    if (bytes.size() < headLength) {
        error = "the recording " + name + " is damaged: it ends inside its head";
        return false;
    }
    if (const std::uint32_t version = ReadU32(bytes, SessionRecord::Magic.size()); version != SessionRecord::Version) {
        error = "the recording " + name + " is of version " + std::to_string(version) + "; this client reads version " +
                std::to_string(SessionRecord::Version) + " only";
        return false;
    }
    // Drops the records read so far, so a caller is not left with part of a recording, and returns
    // false for the caller to pass on.
    const auto damaged = [&](std::size_t at, const std::string& what) {
        error = "the recording " + name + " is damaged at byte " + std::to_string(at) + ": " + what;
        records.clear();
        return false;
    };
    // Kind, length, then the payload and its checksum.
    constexpr std::size_t kFrame = 1 + 4;
    // A Frame record thus takes 5 + 8 + 4 = 17 bytes.
    constexpr std::size_t kCheck = 4;
    std::size_t at = headLength;
    while (at < bytes.size()) {
        // Has to come before the length test, whose subtraction would wrap with fewer than 9 bytes
        // left.
        if (bytes.size() - at < kFrame + kCheck) {
            return damaged(at, "it ends inside a record");
        }
        const auto kind = static_cast<std::uint8_t>(bytes[at]);
        const std::uint32_t length = ReadU32(bytes, at + 1);
        if (length > bytes.size() - at - kFrame - kCheck) {
            return damaged(at, "a record of " + std::to_string(length) + " bytes runs past the end of the file");
        }
        // The checksum covers kind and length as well as the payload. It is checked before the
        // kind, so a damaged kind byte is reported as damage, not as an unknown kind.
        const std::string_view whole = bytes.substr(at, kFrame + length);
        const std::uint32_t stored = ReadU32(bytes, at + kFrame + length);
        const auto computed = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(whole.data()), static_cast<uInt>(whole.size())));
        if (stored != computed) {
            return damaged(at, "the record's checksum does not match");
        }
        if (!KnownKind(kind)) {
            return damaged(at, "unknown record kind " + std::to_string(kind));
        }
        std::optional<SessionRecord> record = Decode(static_cast<Kind>(kind), whole.substr(kFrame));
        if (!record) {
            return damaged(at, std::string("the ") + SessionRecord::KindName(static_cast<Kind>(kind)) +
                                   " record's fields do not read as one");
        }
        // One test for two faults: a first record that is not the header, and a header that is not
        // first.
        if (records.empty() != (record->What == Kind::Header)) {
            return damaged(at, records.empty() ? "the first record is not the header" : "a second header");
        }
        // End must be last, but need not be there: a file that stops after another whole record is
        // accepted.
        if (!records.empty() && records.back().What == Kind::End) {
            return damaged(at, "a record after the end");
        }
        records.push_back(std::move(*record));
        at += kFrame + length + kCheck;
    }
    // Reached when nothing follows the 12-byte head.
    if (records.empty()) {
        error = "the recording " + name + " is damaged: it holds no header";
        return false;
    }
    return true;
}

} // namespace rb
