/*
 * Encodes blocks and texts as a length and bytes on top of WriteData, leaving bounds to the
 * derived writer.
 */
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

void StreamWriter::WriteBuffer(Buffer buffer, bool writeSize)
{
    if (writeSize)
        WriteRaw<uint64_t>(buffer.Size);
    if (buffer.Size)
        WriteData(reinterpret_cast<const char*>(buffer.Data), buffer.Size);
}

void StreamWriter::WriteString(std::string_view string)
{
    // Written for an empty text too, so the reader finds a length: "abc" takes 8 + 3 bytes, ""
    // takes 8.
    WriteRaw<uint64_t>(string.size());
    if (!string.empty())
        WriteData(string.data(), string.size());
}

void StreamWriter::WriteZero(uint64_t size)
{
    const char zero = 0;
    for (uint64_t i = 0; i < size; i++)
        WriteData(&zero, 1);
}

} // namespace Tovin
