#pragma once

#include <cstdint>
#include <span>

#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

// Reads a caller-owned block of bytes, which must outlive the reader. A read past the end reads nothing
// and turns the reader bad.
class MemoryStreamReader : public StreamReader {
public:
    explicit MemoryStreamReader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}

    bool IsStreamGood() const override { return !m_Failed; }
    uint64_t GetStreamPosition() override { return m_Position; }
    void SetStreamPosition(uint64_t position) override;
    bool ReadData(char* destination, uint64_t size) override;
    uint64_t GetStreamSize() override { return m_Failed ? 0 : m_Bytes.size() - m_Position; }

protected:
    void SetStreamFailed() override { m_Failed = true; }

private:
    std::span<const uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    bool m_Failed = false;
};

} // namespace Tovin
