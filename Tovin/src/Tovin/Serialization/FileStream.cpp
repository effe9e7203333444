/*
 * Reads and writes binary files over the standard streams. The reader keeps its own position
 * beside the stream's, so seeks and reads must go through its methods to keep the two in step.
 */
#include "Tovin/Serialization/FileStream.h"

#include <stdexcept>

namespace Tovin {

FileStreamReader::FileStreamReader(const std::filesystem::path& path) : m_Path(path), m_Stream(path, std::ios::in | std::ios::binary)
{
    if (!m_Stream.good())
        return;
    m_Stream.seekg(0, std::ios::end);
    std::streamoff end = m_Stream.tellg();
    m_Stream.seekg(0);
    // A failed tellg gives -1, which becomes size 0.
    m_FileSize = end > 0 ? uint64_t(end) : 0;
}

void FileStreamReader::SetStreamPosition(uint64_t position)
{
    m_Stream.seekg(std::streamoff(position));
    m_Position = position;
}

bool FileStreamReader::ReadData(char* destination, uint64_t size)
{
    m_Stream.read(destination, std::streamsize(size));
    // Counts the bytes delivered, not those requested: asking for 10 with 4 left advances by 4 and
    // leaves the stream bad.
    m_Position += uint64_t(m_Stream.gcount());
    return true;
}

uint64_t FileStreamReader::GetStreamSize()
{
    if (!m_Stream.good())
        return 0;
    return m_FileSize > m_Position ? m_FileSize - m_Position : 0;
}

uint64_t FileStreamReader::ReadToString(std::string& string)
{
    uint64_t size = GetStreamSize();
    if (size == 0)
        return 0;
    try {
        string.resize(size);
        ReadData(string.data(), size);
    } catch (const std::exception& e) {
        throw std::runtime_error("Failed to read from file: " + m_Path.string() + ": " + e.what());
    }
    if (!m_Stream.good())
        throw std::runtime_error("Failed to read from file: " + m_Path.string());
    return size;
}

FileStreamWriter::FileStreamWriter(const std::filesystem::path& path)
    : m_Path(path), m_Stream(path, std::ios::out | std::ios::binary | std::ios::trunc)
{
}

uint64_t FileStreamWriter::GetStreamPosition() { return uint64_t(m_Stream.tellp()); }

void FileStreamWriter::SetStreamPosition(uint64_t position) { m_Stream.seekp(std::streamoff(position)); }

bool FileStreamWriter::WriteData(const char* data, uint64_t size)
{
    m_Stream.write(data, std::streamsize(size));
    return true;
}

bool FileStreamWriter::Close()
{
    // A file that never opened returns false here, and a repeated Close returns the state left by
    // the first.
    if (!m_Stream.is_open())
        return m_Stream.good();
    m_Stream.close();
    // Closing flushes buffered bytes, so a write error may show only now.
    return !m_Stream.fail();
}

} // namespace Tovin
