/*
 * Appends values to one growing byte vector through chained calls, so a fixture's code reads in
 * the order of its bytes. The sized helpers fix each field's width at the call site whatever the
 * argument's type. For an offset known only later, a test notes Size(), places a placeholder and
 * overwrites it with PatchAt.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tovin::Testing {

// Assembles binary fixtures by hand, little-endian and without padding, so readers are tested against bytes
// written independently of the engine's writers.
class ByteBuilder {
public:
    template <typename T>
    ByteBuilder& Put(T value)
    {
        // Keeps out structs, whose padding would slip into the fixture. The bytes are copied in
        // host order, so the little-endian layout relies on a little-endian host.
        static_assert(std::is_arithmetic_v<T>);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    ByteBuilder& U8(uint8_t v) { return Put(v); }
    ByteBuilder& U16(uint16_t v) { return Put(v); }
    ByteBuilder& U32(uint32_t v) { return Put(v); }
    ByteBuilder& U64(uint64_t v) { return Put(v); }
    ByteBuilder& F32(float v) { return Put(v); }
    ByteBuilder& F64(double v) { return Put(v); }
    // u64 length, then the bytes.
    ByteBuilder& Str(std::string_view text)
    {
        // Str("ab") takes 10 bytes: eight for the length 2, two for the text, and no terminator.
        U64(text.size());
        return Raw(text);
    }
    ByteBuilder& Raw(std::string_view bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteBuilder& Zero(size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), count, 0);
        return *this;
    }
    // Overwrites already placed bytes, for offsets known only later.
    template <typename T>
    ByteBuilder& PatchAt(size_t offset, T value)
    {
        // The range from offset to offset + sizeof(T) must already be placed, as patching never
        // grows the vector. T follows the argument: a plain int patches 4 bytes, even inside a u64
        // field.
        std::memcpy(m_Bytes.data() + offset, &value, sizeof(T));
        return *this;
    }

    size_t Size() const { return m_Bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    // The size must not exceed Size(); a shorter one gives a truncated file's content.
    std::vector<uint8_t> Prefix(size_t size) const { return { m_Bytes.begin(), m_Bytes.begin() + size }; }

    void WriteTo(const std::filesystem::path& path) const { WriteBytes(path, m_Bytes); }

    static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace Tovin::Testing
