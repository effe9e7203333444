/*
 * Allocates, fills and frees raw byte blocks, checking ranges before bytes are read or written.
 * Allocate and Release call delete[] on Data, so it must come from new[], and other copies of the
 * Buffer dangle afterwards.
 */
#include "Tovin/Core/Buffer.h"

#include "Tovin/Core/Verify.h"

namespace Tovin {

Buffer Buffer::Copy(const Buffer& other) { return Copy(other.Data, other.Size); }

Buffer Buffer::Copy(const void* data, uint64_t size)
{
    Buffer buffer;
    buffer.Allocate(size);
    if (size)
        std::memcpy(buffer.Data, data, size);
    return buffer;
}

void Buffer::Allocate(uint64_t size)
{
    delete[] Data;
    Data = nullptr;
    Size = size;
    if (size == 0)
        return;
    // The bytes are uninitialised until Copy, Write or ZeroInitialize fills them.
    Data = new uint8_t[size];
}

void Buffer::Release()
{
    delete[] Data;
    Data = nullptr;
    Size = 0;
}

void Buffer::ZeroInitialize()
{
    if (Data)
        std::memset(Data, 0, Size);
}

void Buffer::CheckRange(uint64_t offset, uint64_t size) const
{
    // Subtracting avoids the wraparound of offset + size. With Size 16 and offset 8, a size of 8
    // passes and 9 fails.
    TV_CORE_VERIFY(offset <= Size && size <= Size - offset, "Buffer overflow!");
}

uint8_t* Buffer::ReadBytes(uint64_t size, uint64_t offset) const
{
    CheckRange(offset, size);
    // The caller owns this block and must free it with delete[].
    uint8_t* bytes = new uint8_t[size];
    std::memcpy(bytes, Data + offset, size);
    return bytes;
}

void Buffer::Write(const void* data, uint64_t size, uint64_t offset)
{
    CheckRange(offset, size);
    if (size)
        std::memcpy(Data + offset, data, size);
}

} // namespace Tovin
