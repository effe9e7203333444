/*
 * Pins down the small value types of the core: ids, time steps, name hashes, raw buffers,
 * checksums and the allocator whose blocks start on a 64-byte line. The tests share no state, and
 * each compares results with fixed numbers or with bytes it wrote itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/LineAlignedAllocator.h"
#include "Tovin/Core/Timestep.h"
#include "Tovin/Core/UUID.h"

using namespace Tovin;

TEST(UUIDTest, WrapsValueAndDrawsDistinctValues)
{
    EXPECT_EQ(uint64_t(UUID(42)), 42u);
    EXPECT_NE(uint64_t(UUID()), uint64_t(UUID()));
}

TEST(TimestepTest, FromNanoseconds)
{
    EXPECT_FLOAT_EQ(float(Timestep::FromNanoseconds(16666667)), 0.016666667f);
    // A negative span keeps its sign and is not clamped to zero.
    EXPECT_LT(float(Timestep::FromNanoseconds(-5000)), 0.0f);
    EXPECT_FLOAT_EQ(Timestep(0.5f).GetMilliseconds(), 500.0f);
}

TEST(IdentifierTest, HashesNames)
{
    EXPECT_EQ(Identifier("Pose").GetHash(), 0xEAFFC42Cu);
    // The same hash must also come out at compile time.
    static_assert(Identifier("Pose") == Identifier(0xEAFFC42Cu));
}

TEST(BufferTest, WriteAndCopy)
{
    Buffer buffer;
    buffer.Allocate(4);
    uint32_t value = 0xA1B2C3D4;
    buffer.Write(&value, 4);
    // The copy has its own storage, so each of the two buffers is released separately.
    Buffer copy = Buffer::Copy(buffer);
    EXPECT_EQ(copy.Read<uint32_t>(), value);
    buffer.Release();
    copy.Release();
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Size, 0u);
}

TEST(BufferDeathTest, WritePastEndIsFatal)
{
    // Four bytes into a buffer of two. The block runs in a child process, so the buffer is created
    // inside it.
    EXPECT_EXIT(
        {
            Buffer buffer;
            buffer.Allocate(2);
            uint32_t value = 1;
            buffer.Write(&value, 4, 0);
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Core/Buffer:[0-9]+\\) : Buffer overflow!");
}

TEST(HashTest, CRC32)
{
    EXPECT_EQ(Hash::CRC32(""), 0u);
    // This is the well-known check value of CRC-32; a change of polynomial, start value or final
    // inversion shows here.
    EXPECT_EQ(Hash::CRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Hash::CRC32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

// Blocks of any size start a line and own all their bytes (the sanitizer builds see a write past one), and
// a map's nodes and buckets come and go through them.
TEST(LineAlignedAllocatorTest, BlocksStartALineAndHoldTheirBytes)
{
    using Record = std::array<uint8_t, 96>;
    LineAlignedAllocator<Record> records;
    LineAlignedAllocator<uint8_t> bytes;
    // A record fills one and a half lines, so an odd count ends in the middle of a line.
    for (size_t n : {1u, 2u, 3u, 7u, 64u}) {
        Record* block = records.allocate(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << n;
        std::memset(block, 0xAB, n * sizeof(Record));
        records.deallocate(block, n);
    }
    for (size_t n : {1u, 8u, 48u, 56u, 57u, 64u, 65u, 1000u}) {
        uint8_t* block = bytes.allocate(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u) << n;
        std::memset(block, 0xCD, n);
        bytes.deallocate(block, n);
    }
    // The byte count for this many records still fits in size_t, so a test for overflow of the
    // multiplication alone would not throw.
    EXPECT_THROW((void)records.allocate(SIZE_MAX / sizeof(Record)), std::bad_array_new_length);

    std::unordered_map<uint32_t, Record, std::hash<uint32_t>, std::equal_to<uint32_t>,
                       LineAlignedAllocator<std::pair<const uint32_t, Record>>>
        map;
    for (uint32_t key = 0; key < 1000; key++)
        map[key].fill(uint8_t(key));
    for (uint32_t key = 0; key < 1000; key += 2)
        map.erase(key);
    ASSERT_EQ(map.size(), 500u);
    // Only odd keys are left. Byte 95 is the last of a record and holds the key modulo 256, for
    // example 1 for key 257.
    for (const auto& [key, record] : map)
        EXPECT_EQ(record[95], uint8_t(key));
}
