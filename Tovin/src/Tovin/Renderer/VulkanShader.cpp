#include "Tovin/Renderer/VulkanShader.h"

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    ShaderInputType TextureInputType(uint32_t dimension, ShaderInputType current)
    {
        switch (dimension) {
            case 1: return ShaderInputType::TextureDim1;
            case 2: return ShaderInputType::TextureDim2;
            case 3: return ShaderInputType::TextureDim3;
            default: return current;
        }
    }

    ShaderInputType StorageImageInputType(uint32_t dimension, ShaderInputType current)
    {
        switch (dimension) {
            case 1: return ShaderInputType::StorageImageDim1;
            case 2: return ShaderInputType::StorageImageDim2;
            case 3: return ShaderInputType::StorageImageDim3;
            default: return current;
        }
    }

    // Binding-layout items of one set, and the set's input declarations beside them.
    class LayoutBuilder {
    public:
        LayoutBuilder(ShaderDescriptorSet& set, uint32_t setIndex) : m_Set(set), m_SetIndex(setIndex) {}

        rhi::BindingLayoutDesc Desc;

        void AddItem(uint32_t slot, rhi::ResourceType type, uint32_t size, uint32_t stages)
        {
            Desc.bindings.push_back({ slot, type, size & 0xFFFFu });
            Desc.visibility = rhi::ShaderType(uint32_t(Desc.visibility) | (stages & 0xFFFFu));
        }

        // Found or inserted under the resource's name; the type is only written when one is given.
        void Declare(const std::string& name, ShaderInputType type, uint32_t binding, uint32_t count)
        {
            ShaderInputDeclaration& declaration = m_Set.InputDeclarations[name];
            declaration.Type = type;
            declaration.Set = m_SetIndex;
            declaration.Binding = binding;
            declaration.Count = count;
            declaration.Name = name;
        }

        ShaderInputType Current(const std::string& name)
        {
            auto it = m_Set.InputDeclarations.find(name);
            return it != m_Set.InputDeclarations.end() ? it->second.Type : ShaderInputType::None;
        }

    private:
        ShaderDescriptorSet& m_Set;
        uint32_t m_SetIndex;
    };
}

VulkanShader::VulkanShader(std::string name, std::filesystem::path filePath)
    : m_FilePath(std::move(filePath)), m_Name(std::move(name))
{
}

void VulkanShader::Reload(bool forceCompile)
{
    Ref<VulkanShader> instance(this);
    Renderer::Submit([instance, forceCompile]() mutable { instance->RT_Reload(forceCompile); });
}

void VulkanShader::RT_Reload(bool forceCompile) {}

uint32_t VulkanShader::GetHash() const { return Identifier(m_FilePath.string()).GetHash(); }

rhi::ShaderHandle VulkanShader::GetShaderHandle(rhi::ShaderType stage) const
{
    auto it = m_ShaderHandles.find(stage);
    TV_CORE_VERIFY(it != m_ShaderHandles.end(), "Shader '{}' has no stage 0x{:X}", m_Name, uint32_t(stage));
    return it->second;
}

rhi::ShaderHandle VulkanShader::GetShaderHandle() const
{
    TV_CORE_VERIFY(!m_ShaderHandles.empty(), "Shader '{}' has no stage", m_Name);
    return m_ShaderHandles.begin()->second;
}

void VulkanShader::CreateShaderHandles(const SPIRVMap& spirv)
{
    m_SPIRVData = spirv;
    m_ShaderHandles.clear();
    // Without a device (tools that read materials) the shader keeps its words and reflection only.
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device)
        return;
    for (const auto& [stage, words] : m_SPIRVData) {
        rhi::ShaderDesc desc;
        desc.shaderType = stage;
        desc.debugName = m_Name;
        desc.entryName = "main";
        m_ShaderHandles[stage] = device->createShader(desc, words.data(), words.size() * sizeof(uint32_t));
    }
}

void VulkanShader::CreateBindingLayouts()
{
    rhi::IDevice* device = Renderer::GetDevice();
    std::vector<ShaderDescriptorSet>& sets = m_ReflectionData.ShaderDescriptorSets;
    TV_CORE_VERIFY(sets.size() <= MaxDescriptorSets, "Shader '{}' has {} descriptor sets", m_Name, sets.size());
    m_BindingLayouts.clear();
    m_BindingLayouts.resize(sets.size());
    for (uint32_t i = 0; i < sets.size(); i++) {
        ShaderDescriptorSet& set = sets[i];
        LayoutBuilder layout(set, i);
        if (i == 0)
            for (uint32_t k = 0; k < m_ReflectionData.PushConstantRanges.size(); k++) {
                const PushConstantRange& range = m_ReflectionData.PushConstantRanges[k];
                layout.AddItem(k, rhi::ResourceType::PushConstants, range.Size, range.ShaderStage);
            }
        for (const auto& [binding, buffer] : set.UniformBuffers) {
            layout.AddItem(binding, rhi::ResourceType::ConstantBuffer, 1, buffer.ShaderStage);
            layout.Declare(buffer.Name, ShaderInputType::UniformBuffer, binding, 1);
        }
        for (const auto& [binding, buffer] : set.StorageBuffers) {
            layout.AddItem(binding, buffer.ReadOnly ? rhi::ResourceType::RawBuffer_SRV : rhi::ResourceType::RawBuffer_UAV, 1,
                           buffer.ShaderStage);
            layout.Declare(buffer.Name, ShaderInputType::StorageBuffer, binding, 1);
        }
        for (const auto* images : { &set.ImageSamplers, &set.SeparateTextures })
            for (const auto& [binding, image] : *images) {
                layout.AddItem(binding, rhi::ResourceType::Texture_SRV, image.ArraySize, image.ShaderStage);
                layout.Declare(image.Name, TextureInputType(image.Dimension, layout.Current(image.Name)), binding, image.ArraySize);
            }
        for (const auto& [binding, sampler] : set.SeparateSamplers) {
            layout.AddItem(binding, rhi::ResourceType::Sampler, sampler.ArraySize, sampler.ShaderStage);
            const ShaderInputType type = sampler.Dimension == 0 ? ShaderInputType::Sampler
                                                                : TextureInputType(sampler.Dimension, layout.Current(sampler.Name));
            layout.Declare(sampler.Name, type, binding, sampler.ArraySize);
        }
        for (const auto& [binding, image] : set.StorageImages) {
            layout.AddItem(binding, rhi::ResourceType::Texture_UAV, image.ArraySize, image.ShaderStage);
            layout.Declare(image.Name, StorageImageInputType(image.Dimension, layout.Current(image.Name)), binding, image.ArraySize);
        }
        if (device)
            m_BindingLayouts[i] = device->createBindingLayout(layout.Desc);
    }
}

} // namespace Tovin
