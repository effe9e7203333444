/*
 * Allocates at most once, up front, then copies bytes in at a moving position.
 */
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin {

MemoryStreamWriter::MemoryStreamWriter(Buffer& buffer, uint64_t capacity) : m_Buffer(buffer)
{
    if (m_Buffer.Size < capacity)
        m_Buffer.Allocate(capacity);
}

bool MemoryStreamWriter::WriteData(const char* data, uint64_t size)
{
    // A seek may pass the end, so that is tested first; the subtraction would otherwise wrap.
    if (m_Position > m_Buffer.Size || size > m_Buffer.Size - m_Position)
        return false;
    m_Buffer.Write(data, size, m_Position);
    m_Position += size;
    return true;
}

} // namespace Tovin
