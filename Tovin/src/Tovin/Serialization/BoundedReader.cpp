/*
 * Reads fields through one path: the size is compared with the bytes left, the stream is read, and
 * the position advances only on success. Strings, blocks and counts add their own check before
 * allocating or returning. Failures go through Fail, whose false result is passed straight up to
 * the caller.
 */
#include "Tovin/Serialization/BoundedReader.h"

#include <algorithm>

#include <fmt/format.h>

#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

BoundedReader::BoundedReader(StreamReader& stream, std::function<void(const Damage&)> report)
    : m_Stream(stream), m_Report(std::move(report)), m_Size(stream.GetStreamSize())
{
}

// The smaller size wins: a record of 100 bytes with 60 remaining in the stream is bounded at 60.
BoundedReader::BoundedReader(StreamReader& stream, uint64_t size, std::function<void(const Damage&)> report)
    : m_Stream(stream), m_Report(std::move(report)), m_Size(std::min(size, stream.GetStreamSize()))
{
}

bool BoundedReader::Fail(const Damage& damage)
{
    m_Report(damage);
    return false;
}

std::string BoundedReader::Describe(const Damage& damage)
{
    switch (damage.Kind) {
    case Fault::DoesNotFit: return fmt::format("{} needs {} bytes, {} left", damage.What, damage.Needed, damage.Left);
    case Fault::ReadFailed: return fmt::format("{} could not be read", damage.What);
    case Fault::Described: break;
    }
    return std::string(damage.What);
}

bool BoundedReader::ReadBytes(char* destination, uint64_t size, std::string_view what)
{
    if (size > Left())
        return Fail({Fault::DoesNotFit, m_Position, what, size, Left()});
    m_Stream.ReadData(destination, size);
    if (!m_Stream.IsStreamGood())
        return Fail({Fault::ReadFailed, m_Position, what});
    m_Position += size;
    return true;
}

bool BoundedReader::ReadString(std::string& text, std::string_view what)
{
    // Taken before the length is read, so damage to the text is reported where the field begins,
    // at its length.
    const uint64_t offset = m_Position;
    uint64_t size = 0;
    if (!Read(size, what))
        return false;
    text.clear();
    // Checked before the assignment below, so a damaged length cannot cause a huge allocation.
    if (size > Left())
        return Fail({Fault::DoesNotFit, offset, what, size, Left()});
    text.assign(size, '\0');
    if (size)
        m_Stream.ReadData(text.data(), size);
    if (!m_Stream.IsStreamGood()) {
        text.clear();
        return Fail({Fault::ReadFailed, offset, what});
    }
    m_Position += size;
    return true;
}

bool BoundedReader::ReadBlock(std::vector<uint8_t>& block, uint64_t size, std::string_view what)
{
    if (size > Left())
        return Fail({Fault::DoesNotFit, m_Position, what, size, Left()});
    block.resize(size);
    return ReadBytes(reinterpret_cast<char*>(block.data()), size, what);
}

bool BoundedReader::ReadCount(uint32_t& count, uint64_t elementSize, std::string_view what)
{
    const uint64_t offset = m_Position;
    if (!Read(count, what))
        return false;
    // The product is computed in 64 bits. A count of 1000 with 16-byte elements needs 16000 bytes
    // and fails when 500 are left; count keeps the value read.
    const uint64_t needed = count * elementSize;
    return needed <= Left() || Fail({Fault::DoesNotFit, offset, what, needed, Left()});
}

} // namespace Tovin
