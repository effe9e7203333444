#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

// Opens the file in binary mode for its lifetime; a file that cannot be opened gives a bad stream. The file
// size is taken at opening and the position is tracked here, so size and position queries cost no system
// call (the length guards of the string and buffer reads ask for them on every record).
class FileStreamReader : public StreamReader {
public:
    explicit FileStreamReader(const std::filesystem::path& path);
    FileStreamReader(const FileStreamReader&) = delete;
    FileStreamReader& operator=(const FileStreamReader&) = delete;

    bool IsStreamGood() const override { return m_Stream.good(); }
    // After a failed read: the position up to which bytes were read.
    uint64_t GetStreamPosition() override { return m_Position; }
    void SetStreamPosition(uint64_t position) override;
    bool ReadData(char* destination, uint64_t size) override;
    uint64_t GetStreamSize() override;

    // Reads from the position to the end. Throws std::runtime_error "Failed to read from file: <path>" when
    // the read fails; an empty rest gives 0 and leaves the text unchanged.
    uint64_t ReadToString(std::string& string);

    const std::filesystem::path& GetPath() const { return m_Path; }

protected:
    void SetStreamFailed() override { m_Stream.setstate(std::ios::failbit); }

private:
    std::filesystem::path m_Path;
    std::ifstream m_Stream;
    uint64_t m_FileSize = 0;
    uint64_t m_Position = 0;
};

// Truncates an existing file.
class FileStreamWriter : public StreamWriter {
public:
    explicit FileStreamWriter(const std::filesystem::path& path);
    FileStreamWriter(const FileStreamWriter&) = delete;
    FileStreamWriter& operator=(const FileStreamWriter&) = delete;

    bool IsStreamGood() const override { return m_Stream.good(); }
    uint64_t GetStreamPosition() override;
    void SetStreamPosition(uint64_t position) override;
    // Always true; a failed write shows in IsStreamGood.
    bool WriteData(const char* data, uint64_t size) override;

    // Flushes and closes early so the caller can check that the bytes reached the file.
    bool Close();

private:
    std::filesystem::path m_Path;
    std::ofstream m_Stream;
};

} // namespace Tovin
