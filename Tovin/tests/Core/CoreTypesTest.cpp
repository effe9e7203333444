#include <gtest/gtest.h>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Core/Identifier.h"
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
    EXPECT_LT(float(Timestep::FromNanoseconds(-5000)), 0.0f);
    EXPECT_FLOAT_EQ(Timestep(0.5f).GetMilliseconds(), 500.0f);
}

TEST(IdentifierTest, HashesNames)
{
    EXPECT_EQ(Identifier("Pose").GetHash(), 0xEAFFC42Cu);
    static_assert(Identifier("Pose") == Identifier(0xEAFFC42Cu));
}

TEST(BufferTest, WriteAndCopy)
{
    Buffer buffer;
    buffer.Allocate(4);
    uint32_t value = 0xA1B2C3D4;
    buffer.Write(&value, 4);
    Buffer copy = Buffer::Copy(buffer);
    EXPECT_EQ(copy.Read<uint32_t>(), value);
    buffer.Release();
    copy.Release();
    EXPECT_EQ(buffer.Data, nullptr);
    EXPECT_EQ(buffer.Size, 0u);
}

TEST(BufferDeathTest, WritePastEndIsFatal)
{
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
    EXPECT_EQ(Hash::CRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Hash::CRC32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}
