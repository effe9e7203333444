/*
 * Checks the header of a SPIR-V module and returns text for the first fault it meets, so the order
 * of the tests decides which one is named.
 */
#include "Tovin/RHI/SpirvHeader.h"

#include <cstring>

#include <fmt/format.h>

namespace rhi {

std::string DescribeSpirvHeaderFault(const void* code, size_t byteSize)
{
    if (byteSize % 4 != 0)
        return fmt::format("{} bytes of code are not a whole number of 4-byte words", byteSize);
    if (!code || byteSize < kSpirvHeaderWords * 4)
        return fmt::format("{} words of code are shorter than the {}-word SPIR-V header", code ? byteSize / 4 : 0,
                           kSpirvHeaderWords);
    uint32_t header[kSpirvHeaderWords];
    // Copied out because the pointer need not be aligned for 32-bit reads.
    std::memcpy(header, code, sizeof(header));
    if (header[0] != kSpirvMagic)
        return fmt::format("the magic number is 0x{:08x}, not 0x{:08x}", header[0], kSpirvMagic);
    const uint32_t major = header[1] >> 16;
    const uint32_t minor = (header[1] >> 8) & 0xFFu;
    // Version 1.5 is 0x00010500: major 1, minor 5, with the top and bottom bytes zero.
    if ((header[1] & 0xFF0000FFu) != 0 || major != 1 || minor > 6)
        return fmt::format("the version word 0x{:08x} is not SPIR-V 1.0 to 1.6", header[1]);
    if (header[3] == 0 || header[3] > kSpirvMaxIdBound)
        return fmt::format("the id bound {} is not between 1 and {}", header[3], kSpirvMaxIdBound);
    return {};
}

} // namespace rhi
