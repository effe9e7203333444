/*
 * Turns a shader's SPIR-V words and reflection data into device objects: a shader handle per stage
 * and a binding layout per descriptor set. CreateShaderHandles replaces the stored words and
 * handles, and CreateBindingLayouts reads the reflection data, which must be filled in before it
 * runs. Without a device the handle map stays empty and the layouts stay null. The GetShaderHandle
 * lookups verify that a handle exists, so they need an earlier CreateShaderHandles with a device.
 */
#include "Tovin/Renderer/VulkanShader.h"

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    // Binding-layout items of one set.
    struct LayoutBuilder {
        rhi::BindingLayoutDesc Desc;

        void AddItem(uint32_t slot, rhi::ResourceType type, uint32_t size, uint32_t stages)
        {
            // The size keeps its low 16 bits, so it must stay below 65536.
            Desc.bindings.push_back({ slot, type, size & 0xFFFFu });
            // Visibility belongs to the whole set and gathers the stages of its items: a
            // vertex-only buffer and a pixel-only texture in one set make the layout visible to
            // both stages.
            Desc.visibility = rhi::ShaderType(uint32_t(Desc.visibility) | (stages & 0xFFFFu));
        }
    };
}

VulkanShader::VulkanShader(std::string name, std::filesystem::path filePath)
    : m_FilePath(std::move(filePath)), m_Name(std::move(name))
{
}

void VulkanShader::Reload(bool forceCompile)
{
    // The captured reference keeps the shader alive until the submitted function has run.
    Ref<VulkanShader> instance(this);
    Renderer::Submit([instance, forceCompile]() mutable { instance->RT_Reload(forceCompile); });
}

void VulkanShader::RT_Reload(bool forceCompile) {}

// Hashes the path rather than the name, so shaders with the same path share a hash.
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
    // Checked before the resize below, because the layout list has a fixed capacity.
    TV_CORE_VERIFY(sets.size() <= MaxDescriptorSets, "Shader '{}' has {} descriptor sets", m_Name, sets.size());
    DeclareShaderInputs(m_ReflectionData);
    m_BindingLayouts.clear();
    m_BindingLayouts.resize(sets.size());
    for (uint32_t i = 0; i < sets.size(); i++) {
        const ShaderDescriptorSet& set = sets[i];
        LayoutBuilder layout;
        if (i == 0)
            for (uint32_t k = 0; k < m_ReflectionData.PushConstantRanges.size(); k++) {
                // A push-constant item has no binding number, so the range's index serves as its
                // slot.
                const PushConstantRange& range = m_ReflectionData.PushConstantRanges[k];
                layout.AddItem(k, rhi::ResourceType::PushConstants, range.Size, range.ShaderStage);
            }
        for (const auto& [binding, buffer] : set.UniformBuffers)
            layout.AddItem(binding, rhi::ResourceType::ConstantBuffer, 1, buffer.ShaderStage);
        for (const auto& [binding, buffer] : set.StorageBuffers)
            layout.AddItem(binding, buffer.ReadOnly ? rhi::ResourceType::RawBuffer_SRV : rhi::ResourceType::RawBuffer_UAV, 1,
                           buffer.ShaderStage);
        // Combined image samplers and separate textures both become texture items; only separate
        // samplers add sampler items.
        for (const auto* images : { &set.ImageSamplers, &set.SeparateTextures })
            for (const auto& [binding, image] : *images)
                layout.AddItem(binding, rhi::ResourceType::Texture_SRV, image.ArraySize, image.ShaderStage);
        for (const auto& [binding, sampler] : set.SeparateSamplers)
            layout.AddItem(binding, rhi::ResourceType::Sampler, sampler.ArraySize, sampler.ShaderStage);
        for (const auto& [binding, image] : set.StorageImages)
            layout.AddItem(binding, rhi::ResourceType::Texture_UAV, image.ArraySize, image.ShaderStage);
        if (device)
            m_BindingLayouts[i] = device->createBindingLayout(layout.Desc);
    }
}

} // namespace Tovin
