#include "Support/ShaderPackFixtures.h"

namespace Tovin::Testing {

ShaderReflectionData SampleReflection()
{
    ShaderReflectionData data;
    ShaderDescriptorSet& set = data.ShaderDescriptorSets.emplace_back();
    set.UniformBuffers[0] = { {}, 0, 0, "u_Camera", 0x0001 };
    set.StorageBuffers[1] = { {}, 0, 0, "s_Lights", 0x0010, 1 };
    set.SeparateTextures[2] = { 0, 0, 2, 1, "u_Albedo", 0x0010 };
    set.SeparateSamplers[3] = { 0, 0, 0, 1, "u_AlbedoSampler", 0x0010 };
    set.StorageImages[4] = { 0, 0, 2, 1, "o_Image", 0x0010 };
    // Indices 2 and 3 are the keys of the separate texture and sampler added above, so they must
    // change together.
    set.TextureSamplerPairs.push_back({ 2, 3, "u_Albedo" });
    data.Resources["u_Camera"] = ShaderResourceDeclaration("u_Camera", 0, 0, 1);
    ShaderBuffer& buffer = data.ShaderBuffers["u_Push"];
    buffer.Name = "u_Push";
    buffer.Size = 16;
    // A takes 4 bytes at offset 0 and B 12 bytes at offset 4, which fills the 16 bytes given as
    // the buffer size and the push range.
    buffer.Uniforms["u_Push.A"] = { "u_Push.A", 1, 4, 0 };
    buffer.Uniforms["u_Push.B"] = { "u_Push.B", 3, 12, 4 };
    // The stage mask joins 0x0001 and 0x0010, the vertex and fragment stages.
    data.PushConstantRanges.push_back({ 0x0011, 0, 16 });
    return data;
}

std::vector<uint32_t> SampleWords(uint32_t seed, uint32_t count)
{
    // Magic, version 1.0, generator, id bound, schema; then words no device looks at.
    std::vector<uint32_t> words = { 0x07230203u, 0x00010000u, seed, 16, 0 };
    // Seed 2 starts at 0x07230403 and seed 1 at 0x07230303, so these words stay distinct between
    // seeds while count is at most 0x100.
    for (uint32_t i = 0; i < count; i++)
        words.push_back(0x07230203u + seed * 0x100u + i);
    return words;
}

ShaderPackWriter SamplePackWriter()
{
    ShaderPackWriter writer;
    writer.AddProgram("Resources/Shaders/Renderer2D.glsl", { { 0x0001, SampleWords(1) }, { 0x0010, SampleWords(2, 6) } },
                      SampleReflection());
    writer.AddProgram("Resources/Shaders/LinearSample.glsl", { { 0x0020, SampleWords(3) } }, {});
    return writer;
}

} // namespace Tovin::Testing
