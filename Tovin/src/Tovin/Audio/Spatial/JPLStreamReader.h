#pragma once

#include <cstdint>
#include <memory>

#include "Tovin/Serialization/StreamReader.h"

namespace JPL {

// The spatial layer's view of one of the engine's readers: positioned reads of raw bytes. Owns the reader.
class StreamReader {
public:
    explicit StreamReader(std::unique_ptr<Tovin::StreamReader> reader) : m_Reader(std::move(reader)) { }

    // False when the reader failed, also on a short read.
    bool Read(void* destination, uint64_t bytes)
    {
        return m_Reader->ReadData(static_cast<char*>(destination), bytes) && m_Reader->IsStreamGood();
    }
    uint64_t GetPosition() { return m_Reader->GetStreamPosition(); }
    void SetPosition(uint64_t position) { m_Reader->SetStreamPosition(position); }

private:
    std::unique_ptr<Tovin::StreamReader> m_Reader;
};

} // namespace JPL
