#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Tovin/Core/Buffer.h"

namespace Tovin {

// Binary input with a position. Values are raw little-endian copies; strings and byte blocks are a u64 length
// followed by the bytes. Not shared between threads: every load opens its own reader.
class StreamReader {
public:
    virtual ~StreamReader() = default;

    virtual bool IsStreamGood() const = 0;
    virtual uint64_t GetStreamPosition() = 0;
    virtual void SetStreamPosition(uint64_t position) = 0;
    // A short or failed read shows only in IsStreamGood afterwards.
    virtual bool ReadData(char* destination, uint64_t size) = 0;
    // Bytes from the current position to the end; the position is unchanged.
    virtual uint64_t GetStreamSize() = 0;

    explicit operator bool() const { return IsStreamGood(); }

    template <typename T>
    void ReadRaw(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        ReadData(reinterpret_cast<char*>(&value), sizeof(T));
    }

    // Size 0 takes the size from a u64 in the stream. The buffer's old block is released. A size beyond the
    // bytes left is refused: the buffer stays empty and the stream turns bad.
    void ReadBuffer(Buffer& buffer, uint64_t size = 0);
    // Same guard as ReadBuffer: a stored length beyond the bytes left gives an empty text and a bad stream.
    void ReadString(std::string& string);

protected:
    // Puts the reader in the state a read past the end leaves; the helpers use it to refuse a length.
    virtual void SetStreamFailed() = 0;

private:
    bool FitsInStream(uint64_t size);
};

} // namespace Tovin
