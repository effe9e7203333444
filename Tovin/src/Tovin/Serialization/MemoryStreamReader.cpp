/*
 * Bounds-checks seeks and copies over the span; once a seek or read fails, later reads fail too.
 */
#include "Tovin/Serialization/MemoryStreamReader.h"

#include <cstring>

namespace Tovin {

void MemoryStreamReader::SetStreamPosition(uint64_t position)
{
    if (position > m_Bytes.size()) {
        m_Failed = true;
        return;
    }
    m_Position = position;
}

bool MemoryStreamReader::ReadData(char* destination, uint64_t size)
{
    // Comparing with the bytes left avoids a wrapping position + size: at 8 of 10, a size of 3
    // exceeds 2.
    if (m_Failed || size > m_Bytes.size() - m_Position) {
        m_Failed = true;
        return false;
    }
    if (size > 0)
        std::memcpy(destination, m_Bytes.data() + m_Position, size);
    m_Position += size;
    return true;
}

} // namespace Tovin
