// The shader pack: header, program index and module table, then each program's modules and reflection
// block as the renderer loads them on the null device. The input is also handed to the device as the code of
// one module, for the SPIR-V header check every device runs.
#include "Support/FuzzTarget.h"
#include "Support/ShaderPackFixtures.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderPack.h"

namespace Tovin::Fuzzing {

namespace {
    rhi::DeviceHandle s_Device;
}

void Setup()
{
    s_Device = rhi::null::CreateDevice({});
    Renderer::InstallDevice(s_Device);
}

void Run(std::span<const uint8_t> input)
{
    s_Device->createShader({ rhi::ShaderType::Compute, "Fuzzed" }, input.data(), input.size());

    Ref<ShaderPack> pack = Ref<ShaderPack>::Create(WriteScratchFile("ShaderPack.tsp", input));
    if (!pack->IsLoaded())
        return;
    // Programs are found by the key of their path: the built-in paths cover what the seeds hold.
    for (const char* path : kBuiltInShaders)
        if (pack->Contains(path))
            pack->LoadShader(path);
}

void WriteSeeds(SeedWriter& seeds)
{
    ShaderPackWriter writer = Testing::SamplePackWriter();
    seeds.Add("sample.tsp", writer.Build());
    ShaderPackWriter::Options options;
    options.ModuleCountAfterIndex = true;
    options.WordCountsInData = true;
    seeds.Add("counts-in-data.tsp", writer.Build(options));
    const std::vector<uint32_t> words = Testing::SampleWords(1);
    seeds.Add("module.spv", std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4));
}

} // namespace Tovin::Fuzzing
