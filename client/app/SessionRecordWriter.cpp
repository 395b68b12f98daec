/*
 * Turns session records into a checksummed binary stream and appends it to one file. A record's
 * fields are packed into a payload by kind, Encode frames that payload, and Put hands the bytes to
 * the buffered file. The open file handle is the only state that steers this: Open sets it, a
 * failed write or flush closes and clears it, and from then on writing does nothing until Open
 * succeeds again.
 */
#include "app/SessionRecordWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace rb {

namespace {

static_assert(std::endian::native == std::endian::little, "the recording is written little-endian as it is in memory");

// The width on file is that of T, so callers name T outright instead of relying on the type of the
// field they pass.
template <class T>
void PutScalar(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// The byte count goes first, so text may hold zero bytes: "abc" takes 7 bytes, 3 0 0 0 and then
// the letters.
void PutText(std::string& out, const std::string& text) {
    PutScalar<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

std::string Payload(const SessionRecord& record) {
    using Kind = SessionRecord::Kind;
    std::string out;
    PutScalar<double>(out, record.Time);
    // The order of the puts is the file layout. A kind without a case here would be written with
    // its time alone.
    switch (record.What) {
    case Kind::Header:
        PutText(out, record.Bytes);
        break;
    case Kind::Frame:
        break;
    case Kind::Connected:
    case Kind::PeerClosed:
        PutText(out, record.Channel);
        break;
    case Kind::Sent:
    case Kind::Received:
        PutText(out, record.Channel);
        PutScalar<std::int32_t>(out, record.MessageId);
        PutText(out, record.Bytes);
        break;
    case Kind::ChannelError:
        PutText(out, record.Channel);
        PutScalar<std::int32_t>(out, record.Code);
        PutText(out, record.Text);
        break;
    case Kind::HttpRequest:
        PutScalar<std::uint64_t>(out, record.Serial);
        PutText(out, record.Text);
        PutText(out, record.Uri);
        PutText(out, record.Bytes);
        break;
    case Kind::HttpAnswer:
        // The serial ties the answer to its request, since other records may lie between them.
        PutScalar<std::uint64_t>(out, record.Serial);
        PutScalar<std::uint8_t>(out, record.bNetworkError ? 1 : 0);
        PutScalar<std::int32_t>(out, record.Code);
        PutText(out, record.Text);
        PutText(out, record.Bytes);
        break;
    case Kind::End:
        PutScalar<std::int32_t>(out, record.Code);
        break;
    // Both input devices share this layout; fields that one of them does not set are written with
    // the values the record holds.
    case Kind::Input:
        PutScalar<std::uint8_t>(out, record.InputDevice);
        PutScalar<std::uint8_t>(out, record.InputKind);
        PutScalar<std::int32_t>(out, record.Code);
        PutScalar<std::uint8_t>(out, record.bDown ? 1 : 0);
        PutScalar<float>(out, record.X);
        PutScalar<float>(out, record.Y);
        PutScalar<float>(out, record.DX);
        PutScalar<float>(out, record.DY);
        PutText(out, record.Text);
        break;
    }
    return out;
}

} // namespace

SessionRecordWriter::~SessionRecordWriter() {
    Close();
}

std::string SessionRecordWriter::Encode(const SessionRecord& record) {
    const std::string payload = Payload(record);
    std::string out;
    PutScalar<std::uint8_t>(out, static_cast<std::uint8_t>(record.What));
    PutScalar<std::uint32_t>(out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
    // The checksum covers kind and length as well as payload. A Frame record has an 8-byte
    // payload, so 13 bytes are summed and 17 written.
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    PutScalar<std::uint32_t>(out, static_cast<std::uint32_t>(crc));
    return out;
}

bool SessionRecordWriter::Open(const std::string& path, std::string& error) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // An existing file keeps its mode through O_CREAT.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        // The reason is read before close, which may change errno.
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    // From here the stream owns the descriptor, and fclose releases both.
    m_File = ::fdopen(fd, "wb");
    if (m_File == nullptr) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Set before the head is written, because Put names the path if that write fails.
    m_Path = path;
    std::string head(SessionRecord::Magic);
    PutScalar<std::uint32_t>(head, SessionRecord::Version);
    Put(head);
    return m_File != nullptr;
}

void SessionRecordWriter::Write(const SessionRecord& record) {
    if (m_File != nullptr) {
        Put(Encode(record));
    }
}

// Needs an open file; Write checks that for its callers.
void SessionRecordWriter::Put(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_File) != bytes.size()) {
        engine::Log::Error("the recording " + m_Path + " cannot be written on: " + std::strerror(errno));
        std::fclose(m_File);
        m_File = nullptr;
    }
}

void SessionRecordWriter::Flush() {
    if (m_File != nullptr && std::fflush(m_File) != 0) {
        engine::Log::Error("the recording " + m_Path + " cannot be written on: " + std::strerror(errno));
        std::fclose(m_File);
        m_File = nullptr;
    }
}

void SessionRecordWriter::Close() {
    if (m_File != nullptr) {
        Flush();
        // Flush closes and clears the file itself when it fails, so a second fclose must be
        // avoided.
        if (m_File != nullptr) {
            std::fclose(m_File);
            m_File = nullptr;
        }
    }
}

} // namespace rb
