#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Renderer/ShaderPackFormat/ShaderPackFile.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderReflectionData.h"

namespace Tovin {

class StreamReader;

// Reads "ShaderPack.tsp" (layout in ShaderPackFile.h): the index once, then one program at a time. The
// renderer's ShaderPack and the pack builder's listing read through it; it needs no device.
class ShaderPackReader {
public:
    // A program's SPIR-V words by Vulkan shader-stage bit.
    using StageWords = std::map<uint16_t, std::vector<uint32_t>>;

    // The header, program index and module table from a reader at position 0, through the bounded reader.
    // False, with the file left empty, for a file that does not start with the magic (no message) and for a
    // damaged index: one error line naming the path and the byte offset of the field that does not fit.
    static bool ReadIndex(StreamReader& stream, const std::filesystem::path& path, ShaderPackFile& file);

    // What is wrong with one stage's words, or empty; the runtime checks the SPIR-V header there.
    using StageCheck = std::function<std::string(uint16_t stage, const std::vector<uint32_t>& words)>;

    // The program's modules and reflection block from a reader over the whole file of fileSize bytes. What is
    // damaged, or empty: a module past the end, no stage, a stage the check refuses, a reflection block past
    // the end, more than MaxDescriptorSets sets (the first of these that applies).
    static std::string ReadProgram(StreamReader& stream, const ShaderPackFile& file, const ShaderProgramInfo& program,
                                   uint64_t fileSize, StageWords& stages, ShaderReflectionData& reflection,
                                   const StageCheck& check = {});
    // The error line of a damaged program.
    static void ReportDamagedProgram(const std::filesystem::path& path, std::string_view program, std::string_view damage);

    // The reflection block at the reader's position; false (the block half read) on a short read or a count
    // that cannot fit the bytes left.
    static bool ReadReflectionData(StreamReader& stream, ShaderReflectionData& data);
    static bool ReadShaderBuffers(StreamReader& stream, ShaderReflectionData& data);

    // The name a shader of that source path gets: the file part without its last extension, or the whole
    // path when the file part has no '.'.
    static std::string ShaderNameFromPath(std::string_view path);
};

} // namespace Tovin
