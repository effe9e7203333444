// A material document (".tmaterial" text, also the pack payload), read into a new material and written back.
#include "Support/FuzzTarget.h"
#include "Tovin/Renderer/Assets/MaterialAssetSerializer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::Fuzzing {

// The shader library the materials are made on exists without a started renderer, from the build's pack.
void Setup()
{
    Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
    Renderer::GetShaderLibrary();
}

void Run(std::span<const uint8_t> input)
{
    Ref<MaterialAsset> material;
    std::string error;
    if (MaterialAssetSerializer::DeserializeFromYAML(std::string(AsText(input)), material, 0, error))
        MaterialAssetSerializer::SerializeToYAML(material);
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.AddFixture("Tovin/tests/Asset/data/default.tmaterial");
    seeds.AddFixture("SandboxProject/Assets/Materials/Ground.tmaterial");
    seeds.Add("transparent.tmaterial", "Material: {Transparent: true, Transparency: 0.5, AlbedoMap: 12, MaterialFlags: 3}\n");
}

} // namespace Tovin::Fuzzing
