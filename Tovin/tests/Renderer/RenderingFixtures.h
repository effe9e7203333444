#pragma once

#include <string>
#include <vector>

#include "Renderer/RendererTestSupport.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {

// One named resource of a hand-made shader.
struct TestInput {
    uint32_t Set = 0;
    uint32_t Binding = 0;
    ShaderInputType Type = ShaderInputType::None;
    std::string Name;
    uint32_t Count = 1;
};

// A shader with the given inputs, push range and one material block ("u_MaterialUniforms", the given size);
// its stages are those of a built-in program, so pipelines can be built on it.
inline Ref<VulkanShader> MakeTestShader(const std::string& name, const std::vector<TestInput>& inputs, uint32_t pushBytes = 0,
                                        uint32_t materialBytes = 0, const std::string& stagesOf = "TexturePass")
{
    Ref<VulkanShader> shader = Ref<VulkanShader>::Create(name, "Test/" + name + ".glsl");
    ShaderReflectionData& data = shader->GetReflectionData();
    for (const TestInput& input : inputs) {
        if (data.ShaderDescriptorSets.size() <= input.Set)
            data.ShaderDescriptorSets.resize(input.Set + 1);
        ShaderDescriptorSet& set = data.ShaderDescriptorSets[input.Set];
        ShaderImageInfo image;
        image.Name = input.Name;
        image.ArraySize = input.Count;
        image.ShaderStage = 0x31;
        switch (input.Type) {
            case ShaderInputType::UniformBuffer: set.UniformBuffers[input.Binding].Name = input.Name; break;
            case ShaderInputType::StorageBuffer: set.StorageBuffers[input.Binding].Name = input.Name; break;
            case ShaderInputType::Sampler: set.SeparateSamplers[input.Binding] = image; break;
            case ShaderInputType::TextureDim2:
            case ShaderInputType::TextureDim3:
                image.Dimension = input.Type == ShaderInputType::TextureDim2 ? 2 : 3;
                set.SeparateTextures[input.Binding] = image;
                break;
            default:
                image.Dimension = input.Type == ShaderInputType::StorageImageDim2 ? 2 : 3;
                set.StorageImages[input.Binding] = image;
                break;
        }
    }
    if (pushBytes)
        data.PushConstantRanges.push_back({ 0x11, 0, pushBytes });
    if (materialBytes) {
        ShaderBuffer& block = data.ShaderBuffers["u_MaterialUniforms"];
        block.Name = "u_MaterialUniforms";
        block.Size = materialBytes;
        for (uint32_t offset = 0; offset + 4 <= materialBytes; offset += 4) {
            const std::string member = "u_MaterialUniforms.Word" + std::to_string(offset / 4);
            block.Uniforms[member] = ShaderUniform { member, uint32_t(ShaderDataType::Int), 4, offset };
        }
    }
    shader->CreateShaderHandles(Renderer::GetShaderLibrary()->Get(stagesOf).As<VulkanShader>()->GetSPIRVData());
    shader->CreateBindingLayouts();
    return shader;
}

inline Ref<Framebuffer> MakeTestFramebuffer(std::vector<FramebufferTextureSpecification> attachments, uint32_t width = 16,
                                            uint32_t height = 16, const std::string& name = "Target")
{
    FramebufferSpecification specification;
    specification.Width = width;
    specification.Height = height;
    specification.Attachments = std::move(attachments);
    specification.DebugName = name;
    return Framebuffer::Create(specification);
}

// Everything the null device ran since the last call, a line per command.
inline std::string TakeTraceText()
{
    return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
}

// Whether the text has a line starting with the prefix.
inline bool HasLine(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
}

// The renderer on the null device with every submission run at once on the calling thread, as render commands.
class InlineRenderer {
public:
    explicit InlineRenderer(uint32_t framesInFlight = 3) : m_Renderer(framesInFlight) { Renderer::BeginInlineSubmission(); }
    ~InlineRenderer() { Renderer::EndInlineSubmission(); }

private:
    RendererScope m_Renderer;
};

} // namespace Tovin::Testing
