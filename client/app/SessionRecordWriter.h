#pragma once

#include <cstdio>
#include <string>

#include "app/SessionRecord.h"

namespace rb {

// Writes a session recording (docs/recording-format.md). The file is the player's own session, login token
// included, so only its owner may read it (mode 0600, whatever an older file of that name had).
class SessionRecordWriter {
public:
    SessionRecordWriter() = default;
    SessionRecordWriter(const SessionRecordWriter&) = delete;
    SessionRecordWriter& operator=(const SessionRecordWriter&) = delete;
    ~SessionRecordWriter();

    // Creates or empties the file and writes its head; false with the reason when it cannot.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    // A failed write is logged once; the recording then stops, the game goes on.
    void Write(const SessionRecord& record);
    // Once a frame, so a client that crashes leaves every frame before the crash on file.
    void Flush();
    void Close();

    // The record as it is laid out on file: kind, length, payload, checksum.
    static std::string Encode(const SessionRecord& record);

private:
    void Put(const std::string& bytes);

    std::FILE* m_File = nullptr;
    std::string m_Path;
};

} // namespace rb
