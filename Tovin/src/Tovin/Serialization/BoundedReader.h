#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tovin {

class StreamReader;

// Reads a binary file's fields in order from a reader at position 0, checking each size and count against
// the bytes left before anything is read or sized by it. A read that fails reports the damage through the
// owner's report function, which words the message, and returns false; the owner stops there.
class BoundedReader {
public:
    enum class Fault : uint8_t {
        DoesNotFit, // What needs Needed bytes, Left are left
        ReadFailed, // What fitted, but the stream failed while reading it
        Described,  // What is the whole description
    };
    struct Damage {
        Fault Kind;
        uint64_t Offset; // the byte the damaged field starts at
        std::string_view What;
        uint64_t Needed = 0;
        uint64_t Left = 0;
    };

    BoundedReader(StreamReader& stream, std::function<void(const Damage&)> report);
    // A record of size bytes from the stream's position on (a pack's record): nothing past it is read.
    BoundedReader(StreamReader& stream, uint64_t size, std::function<void(const Damage&)> report);

    uint64_t Size() const { return m_Size; }
    uint64_t Position() const { return m_Position; } // tracked here, so no check needs a seek
    uint64_t Left() const { return m_Size - m_Position; }

    template <typename T>
    bool Read(T& value, std::string_view what)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return ReadBytes(reinterpret_cast<char*>(&value), sizeof(T), what);
    }
    // A u64 length and the bytes.
    bool ReadString(std::string& text, std::string_view what);
    bool ReadBlock(std::vector<uint8_t>& block, uint64_t size, std::string_view what);
    // size bytes into memory the caller sized (a block too large for a vector copy).
    bool ReadInto(void* destination, uint64_t size, std::string_view what) { return ReadBytes(static_cast<char*>(destination), size, what); }
    // A u32 count of elements of at least elementSize bytes each; a count the bytes left cannot hold is
    // damage at the count's own offset.
    bool ReadCount(uint32_t& count, uint64_t elementSize, std::string_view what);

    // Reports and returns false.
    bool Fail(const Damage& damage);
    // The damage in words: "<what> needs N bytes, M left", "<what> could not be read" or the description.
    static std::string Describe(const Damage& damage);
    bool Fail(uint64_t offset, std::string_view description) { return Fail({Fault::Described, offset, description}); }

private:
    bool ReadBytes(char* destination, uint64_t size, std::string_view what);

    StreamReader& m_Stream;
    std::function<void(const Damage&)> m_Report;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

} // namespace Tovin
