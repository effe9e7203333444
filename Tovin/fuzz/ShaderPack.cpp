// The shader pack: header, program index and module table, then each program's modules and reflection
// block as the renderer loads them on the null device.
#include "Support/FuzzTarget.h"
#include "Support/ShaderPackFixtures.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/BuiltInShaders.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderPack.h"

namespace Tovin::Fuzzing {

void Setup()
{
    static rhi::DeviceHandle s_Device = rhi::null::CreateDevice({});
    Renderer::InstallDevice(s_Device);
}

void Run(std::span<const uint8_t> input)
{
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
}

} // namespace Tovin::Fuzzing
