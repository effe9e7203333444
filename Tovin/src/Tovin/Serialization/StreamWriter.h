#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Tovin/Core/Buffer.h"

namespace Tovin {

// Binary output with a position; the encodings mirror StreamReader's.
class StreamWriter {
public:
    virtual ~StreamWriter() = default;

    virtual bool IsStreamGood() const = 0;
    virtual uint64_t GetStreamPosition() = 0;
    virtual void SetStreamPosition(uint64_t position) = 0;
    virtual bool WriteData(const char* data, uint64_t size) = 0;

    explicit operator bool() const { return IsStreamGood(); }

    template <typename T>
    bool WriteRaw(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return WriteData(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    // The u64 size first when writeSize is set, then the bytes.
    void WriteBuffer(Buffer buffer, bool writeSize = true);
    // The string record of every binary format: u64 byte length, then the bytes, no terminator.
    void WriteString(std::string_view string);
    void WriteZero(uint64_t size);
};

} // namespace Tovin
