#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Tovin/Renderer/ShaderPackFormat/ShaderReflectionData.h"

namespace Tovin {

// One stage of a program: its Vulkan shader-stage bit and SPIR-V words.
struct ShaderPackModule {
    uint16_t Stage = 0;
    std::vector<uint32_t> Words;
};

// Builds "ShaderPack.tsp": header, the program index by ascending key, the module table, the SPIR-V words,
// then every program's reflection block. Identical modules are stored once; maps are written by ascending
// key, so equal inputs give equal bytes.
class ShaderPackWriter {
public:
    struct Options {
        // The module count as a u32 after the program index instead of in the header.
        bool ModuleCountAfterIndex = false;
        // Each module's word count as a u32 before its words instead of in the module table.
        bool WordCountsInData = false;
    };

    // The program of a source path (the key is its Identifier); adding a path again replaces its program.
    void AddProgram(const std::string& path, std::vector<ShaderPackModule> modules, ShaderReflectionData reflection);
    size_t GetProgramCount() const { return m_Programs.size(); }

    // The pack's bytes.
    std::vector<uint8_t> Build(const Options& options) const;
    std::vector<uint8_t> Build() const { return Build(Options {}); }
    // Written to "<path>.partial", then renamed over the path. False, leaving no file behind (an older file
    // at the path stays as it was), when the file cannot be written.
    bool Write(const std::filesystem::path& path, const Options& options) const;
    bool Write(const std::filesystem::path& path) const { return Write(path, Options {}); }
    const std::string& GetError() const { return m_Error; }

    // One reflection block in the pack's layout.
    static void AppendReflectionData(std::vector<uint8_t>& bytes, const ShaderReflectionData& reflection);

private:
    struct Program {
        std::vector<ShaderPackModule> Modules;
        ShaderReflectionData Reflection;
    };

    std::map<uint32_t, Program> m_Programs;
    mutable std::string m_Error;
};

} // namespace Tovin
