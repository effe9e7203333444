/*
 * Turns the command line into a build or a listing of a shader pack. A build runs one way:
 * manifest entries are compiled to SPIR-V stage by stage, the SPIR-V is reflected, and both go
 * into a writer whose Write is called only after the last program has succeeded. A listing reads
 * the index first and then the programs one at a time. Failures travel as BuildError up to main,
 * which prints them and returns 1.
 */
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "BuildError.h"
#include "Manifest.h"
#include "PackTools/ToolLog.h"
#include "Reflection.h"
#include "ShaderCompiler.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackWriter.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/RHI/Shader.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackReader.h"
#include "Tovin/Serialization/FileStream.h"

// tvshaderpack build <manifest> <out>: compiles every program the manifest names and writes the shader pack.
// tvshaderpack list <pack>: a line per program (key, name, stages, sets, push-constant bytes), read back
// through the runtime's reader.
namespace Tovin::ShaderBuild {

namespace {
    int Build(const std::filesystem::path& manifestPath, const std::filesystem::path& out)
    {
        const std::vector<ManifestEntry> entries = ReadManifest(manifestPath);
        ShaderPackWriter writer;
        for (const ManifestEntry& entry : entries) {
            std::vector<CompiledStage> stages = CompileProgram(entry, manifestPath.parent_path());
            // Must come before the loop below, which moves the words out of the stages.
            ShaderReflectionData reflection = ReflectProgram(stages, entry.Source.string());
            std::vector<ShaderPackModule> modules;
            for (CompiledStage& stage : stages)
                modules.push_back({ stage.Stage, std::move(stage.Words) });
            writer.AddProgram(entry.KeyPath, std::move(modules), std::move(reflection));
        }
        // With an error code create_directories does not throw; whether the build succeeds is
        // decided by Write alone. A bare file name has no parent path and skips the step.
        std::error_code error;
        if (out.has_parent_path())
            std::filesystem::create_directories(out.parent_path(), error);
        if (!writer.Write(out))
            throw BuildError(out.string(), writer.GetError());
        return 0;
    }

    std::string StageNames(const ShaderPackReader::StageWords& stages)
    {
        std::string names;
        for (const auto& [stage, words] : stages) {
            const rhi::ShaderType type = rhi::ShaderType(stage);
            const char* name = type == rhi::ShaderType::Vertex ? "vertex"
                             : type == rhi::ShaderType::Pixel  ? "fragment"
                             : type == rhi::ShaderType::Compute ? "compute"
                                                                : "other";
            // Only the first name goes in without a separator, so a vertex and a fragment stage
            // give "vertex|fragment".
            names += names.empty() ? name : std::string("|") + name;
        }
        return names;
    }

    int List(const std::filesystem::path& packPath)
    {
        EngineErrorsTo errors(std::cerr);
        ShaderPackFile file;
        {
            // The inner scope ends this stream once the index is in memory, before the loop opens
            // its own.
            FileStreamReader stream(packPath);
            if (!ShaderPackReader::ReadIndex(stream, packPath, file))
                throw BuildError(packPath.string(), "not a shader pack");
        }
        // Becomes 1 at the first damaged program, while the loop goes on and lists the rest.
        int code = 0;
        for (const auto& [key, program] : file.Programs) {
            const char* path = nullptr;
            // The index is keyed by hash, so the path is found again by hashing the built-in paths
            // and comparing.
            for (const char* builtIn : kBuiltInShaders)
                if (Identifier(builtIn).GetHash() == key)
                    path = builtIn;
            // A key that matches no built-in path gets a short line, its program is not read, and
            // the exit code stays as it is.
            if (!path) {
                std::cout << fmt::format("0x{:08X} (not a built-in shader's path)\n", key);
                continue;
            }
            // Each program from a reader of its own, as the renderer loads them.
            FileStreamReader stream(packPath);
            const uint64_t fileSize = stream.GetStreamSize();
            ShaderPackReader::StageWords stages;
            ShaderReflectionData reflection;
            const std::string damage = ShaderPackReader::ReadProgram(stream, file, program, fileSize, stages, reflection);
            if (!damage.empty()) {
                ShaderPackReader::ReportDamagedProgram(packPath, path, damage);
                code = 1;
                continue;
            }
            uint32_t push = 0;
            for (const PushConstantRange& range : reflection.PushConstantRanges)
                push += range.Size;
            // The key is padded to eight hex digits, so 0x1A2B prints as 0x00001A2B.
            std::cout << fmt::format("0x{:08X} {} stages {} sets {} push {}\n", key, ShaderPackReader::ShaderNameFromPath(path),
                                     StageNames(stages), reflection.ShaderDescriptorSets.size(), push);
        }
        return code;
    }
}

} // namespace Tovin::ShaderBuild

// Returns 2 for a wrong command or argument count, 1 for a BuildError or a damaged program in a
// listing, and 0 otherwise.
int main(int argc, char** argv)
{
    using namespace Tovin::ShaderBuild;
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "build" && argc == 4) || (command == "list" && argc == 3))) {
        std::cerr << "usage: tvshaderpack build <manifest> <out>\n"
                     "       tvshaderpack list <pack>\n";
        return 2;
    }
    try {
        return command == "build" ? Build(argv[2], argv[3]) : List(argv[2]);
    } catch (const BuildError& error) {
        std::cerr << "tvshaderpack: " << error.Source << ": " << error.what() << "\n";
        return 1;
    }
}
