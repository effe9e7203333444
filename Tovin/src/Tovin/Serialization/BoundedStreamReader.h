#pragma once

#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

// A window [start, start + size) of another reader, for reading one pack record: positions are those of the
// underlying stream, and a read reaching past the window's end reads nothing and turns the window bad, so a
// damaged record can never read into its neighbour. The underlying reader must outlive the window.
class BoundedStreamReader : public StreamReader {
public:
    // Positions the underlying reader at `start`.
    BoundedStreamReader(StreamReader& stream, uint64_t start, uint64_t size);

    bool IsStreamGood() const override { return !m_Failed && m_Stream.IsStreamGood(); }
    uint64_t GetStreamPosition() override { return m_Position; }
    // A position outside the window turns it bad.
    void SetStreamPosition(uint64_t position) override;
    bool ReadData(char* destination, uint64_t size) override;
    uint64_t GetStreamSize() override;

protected:
    void SetStreamFailed() override { m_Failed = true; }

private:
    StreamReader& m_Stream;
    uint64_t m_Start;
    uint64_t m_End;
    uint64_t m_Position;
    bool m_Failed = false;
};

} // namespace Tovin
