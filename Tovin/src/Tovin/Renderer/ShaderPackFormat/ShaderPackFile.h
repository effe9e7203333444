#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace Tovin {

// "ShaderPack.tsp": a 16-byte header, the program index, the module table (24 bytes an entry), then the
// SPIR-V words and each program's reflection block wherever their offsets point. Little-endian; offsets are
// absolute.
struct ShaderPackHeader {
    char Magic[4] = { 'T', 'V', 'S', 'P' };
    uint32_t Version = 1;
    uint32_t ShaderProgramCount = 0;
    // 0: the count is a u32 after the program index.
    uint32_t ShaderModuleCount = 0;
};
static_assert(sizeof(ShaderPackHeader) == 16);

struct ShaderProgramInfo {
    uint64_t ReflectionDataOffset = 0;
    // Into the module table, in load order.
    std::vector<uint32_t> ModuleIndices;

    bool operator==(const ShaderProgramInfo&) const = default;
};

struct ShaderModuleInfo {
    uint64_t PackedOffset = 0;
    // 0: a u32 word count at PackedOffset, the words after it.
    uint32_t WordCount = 0;
    uint8_t Reserved0[6] = {};
    // The Vulkan shader-stage bit.
    uint16_t Stage = 0;
    uint8_t Reserved1[4] = {};
};
static_assert(sizeof(ShaderModuleInfo) == 24);

struct ShaderPackFile {
    // The most descriptor sets a program may have; the reader refuses a program with more.
    static constexpr uint32_t MaxDescriptorSets = 8;

    ShaderPackHeader Header;
    // Keyed by the Identifier of the shader's source path.
    std::map<uint32_t, ShaderProgramInfo> Programs;
    std::vector<ShaderModuleInfo> Modules;
};

} // namespace Tovin
