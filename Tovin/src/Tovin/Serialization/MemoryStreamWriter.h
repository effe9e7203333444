#pragma once

#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

// Writes into a caller-owned buffer that never grows. Capacity, offsets and sizes are 64-bit.
class MemoryStreamWriter : public StreamWriter {
public:
    // A buffer smaller than the capacity is replaced by a new block of the capacity (old contents dropped).
    MemoryStreamWriter(Buffer& buffer, uint64_t capacity);
    MemoryStreamWriter(const MemoryStreamWriter&) = delete;
    MemoryStreamWriter& operator=(const MemoryStreamWriter&) = delete;

    // False once the buffer is full.
    bool IsStreamGood() const override { return m_Position < m_Buffer.Size; }
    uint64_t GetStreamPosition() override { return m_Position; }
    void SetStreamPosition(uint64_t position) override { m_Position = position; }
    // False, writing nothing, when the bytes do not fit.
    bool WriteData(const char* data, uint64_t size) override;

private:
    Buffer& m_Buffer;
    uint64_t m_Position = 0;
};

} // namespace Tovin
