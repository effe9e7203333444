/*
 * Decodes length-prefixed blocks and texts, checking each length against the bytes left before any
 * memory is sized by it.
 */
#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

bool StreamReader::FitsInStream(uint64_t size)
{
    if (IsStreamGood() && size <= GetStreamSize())
        return true;
    SetStreamFailed();
    return false;
}

void StreamReader::ReadBuffer(Buffer& buffer, uint64_t size)
{
    buffer.Release();
    if (size == 0)
        ReadRaw(size);
    if (!FitsInStream(size))
        return;
    buffer.Allocate(size);
    if (size)
        ReadData(reinterpret_cast<char*>(buffer.Data), size);
}

void StreamReader::ReadString(std::string& string)
{
    // Stays 0 if the length read copies nothing; FitsInStream then refuses the stream because it
    // is already bad.
    uint64_t size = 0;
    ReadRaw(size);
    if (!FitsInStream(size)) {
        string.clear();
        return;
    }
    // Only a longer text zeroes its new bytes; the read overwrites every byte.
    string.resize(size);
    if (size)
        ReadData(string.data(), size);
}

} // namespace Tovin
