#include <iostream>
#include <string>

#include <fmt/format.h>

#include "BuildError.h"
#include "Manifest.h"
#include "PackTools/ToolLog.h"
#include "Reflection.h"
#include "ShaderCompiler.h"
#include "ShaderTools/ShaderPackWriter.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

// tvshaderpack build <manifest> <out>: compiles every program the manifest names and writes the shader pack.
// tvshaderpack list <pack>: a line per program (key, name, stages, sets, push-constant bytes), read back
// through the runtime's reader on the null device.
namespace Tovin::ShaderBuild {

namespace {
    int Build(const std::filesystem::path& manifestPath, const std::filesystem::path& out)
    {
        const std::vector<ManifestEntry> entries = ReadManifest(manifestPath);
        ShaderPackWriter writer;
        for (const ManifestEntry& entry : entries) {
            std::vector<CompiledStage> stages = CompileProgram(entry, manifestPath.parent_path());
            ShaderReflectionData reflection = ReflectProgram(stages, entry.Source.string());
            std::vector<ShaderPackModule> modules;
            for (CompiledStage& stage : stages)
                modules.push_back({ stage.Stage, std::move(stage.Words) });
            writer.AddProgram(entry.KeyPath, std::move(modules), std::move(reflection));
        }
        std::error_code error;
        if (out.has_parent_path())
            std::filesystem::create_directories(out.parent_path(), error);
        if (!writer.Write(out))
            throw BuildError(out.string(), writer.GetError());
        return 0;
    }

    std::string StageNames(const Shader& shader)
    {
        std::string names;
        for (const auto& [stage, handle] : shader.GetShaderHandles()) {
            const char* name = stage == rhi::ShaderType::Vertex ? "vertex"
                             : stage == rhi::ShaderType::Pixel  ? "fragment"
                             : stage == rhi::ShaderType::Compute ? "compute"
                                                                 : "other";
            names += names.empty() ? name : std::string("|") + name;
        }
        return names;
    }

    int List(const std::filesystem::path& packPath)
    {
        EngineErrorsTo errors(std::cerr);
        rhi::DeviceHandle device = rhi::null::CreateDevice({});
        Renderer::InstallDevice(device);
        int code = 0;
        {
            Ref<ShaderPack> pack = Ref<ShaderPack>::Create(packPath);
            if (!pack->IsLoaded()) {
                Renderer::InstallDevice(nullptr);
                throw BuildError(packPath.string(), "not a shader pack");
            }
            for (const auto& [key, program] : pack->GetFile().Programs) {
                const char* path = nullptr;
                for (const char* builtIn : kBuiltInShaders)
                    if (Identifier(builtIn).GetHash() == key)
                        path = builtIn;
                if (!path) {
                    std::cout << fmt::format("0x{:08X} (not a built-in shader's path)\n", key);
                    continue;
                }
                Ref<VulkanShader> shader = pack->LoadShader(path).As<VulkanShader>();
                if (!shader) {
                    code = 1;
                    continue;
                }
                uint32_t push = 0;
                for (const PushConstantRange& range : shader->GetReflectionData().PushConstantRanges)
                    push += range.Size;
                std::cout << fmt::format("0x{:08X} {} stages {} sets {} push {}\n", key, shader->GetName(), StageNames(*shader),
                                         shader->GetShaderDescriptorSets().size(), push);
            }
        }
        Renderer::InstallDevice(nullptr);
        return code;
    }
}

} // namespace Tovin::ShaderBuild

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
