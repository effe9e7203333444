/*
 * Limits reads to a range of another stream, working in that stream's positions. A request outside
 * the range sets a failure flag that no method here clears, so later reads fail too.
 */
#include "Tovin/Serialization/BoundedStreamReader.h"

namespace Tovin {

BoundedStreamReader::BoundedStreamReader(StreamReader& stream, uint64_t start, uint64_t size)
    : m_Stream(stream), m_Start(start), m_End(start + size < start ? UINT64_MAX : start + size), m_Position(start)
{
    m_Stream.SetStreamPosition(start);
    // A window running past the underlying stream is cut where the stream ends.
    uint64_t available = m_Stream.GetStreamSize();
    // The size asked for here counts from start: with start 100, size 50 and 20 bytes available,
    // the end moves from 150 to 120.
    if (m_End - m_Start > available)
        m_End = m_Start + available;
}

void BoundedStreamReader::SetStreamPosition(uint64_t position)
{
    if (position < m_Start || position > m_End) {
        m_Failed = true;
        return;
    }
    m_Stream.SetStreamPosition(position);
    m_Position = position;
}

bool BoundedStreamReader::ReadData(char* destination, uint64_t size)
{
    if (!IsStreamGood() || size > m_End - m_Position) {
        m_Failed = true;
        return false;
    }
    m_Stream.ReadData(destination, size);
    m_Position += size;
    return m_Stream.IsStreamGood();
}

uint64_t BoundedStreamReader::GetStreamSize() { return IsStreamGood() ? m_End - m_Position : 0; }

} // namespace Tovin
