#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "Tovin/RHI/Binding.h"
#include "Tovin/RHI/StaticVector.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackFile.h"

namespace Tovin {

// The shader over the graphics device: one device shader per stage, one binding layout per descriptor set.
class VulkanShader : public Shader {
public:
    using SPIRVMap = std::map<rhi::ShaderType, std::vector<uint32_t>>;
    using BindingLayoutList = rhi::StaticVector<rhi::BindingLayoutHandle, 8>;
    static constexpr uint32_t MaxDescriptorSets = ShaderPackFile::MaxDescriptorSets;

    VulkanShader() = default;
    VulkanShader(std::string name, std::filesystem::path filePath);

    void Reload(bool forceCompile = false) override;
    void RT_Reload(bool forceCompile) override;
    uint32_t GetHash() const override;
    const std::string& GetName() const override { return m_Name; }
    const std::unordered_map<std::string, ShaderBuffer>& GetShaderBuffers() const override { return m_ReflectionData.ShaderBuffers; }
    const std::unordered_map<std::string, ShaderResourceDeclaration>& GetResources() const override { return m_ReflectionData.Resources; }
    rhi::ShaderHandle GetShaderHandle(rhi::ShaderType stage) const override;
    rhi::ShaderHandle GetShaderHandle() const override;
    const ShaderHandleMap& GetShaderHandles() const override { return m_ShaderHandles; }

    // Keeps the SPIR-V and creates one device shader per stage, in ascending stage order.
    void CreateShaderHandles(const SPIRVMap& spirv);
    // One layout per descriptor set (at most MaxDescriptorSets; the pack reader refuses more) and the
    // sets' input declarations; push-constant ranges go into set 0's layout.
    void CreateBindingLayouts();

    const std::filesystem::path& GetFilePath() const { return m_FilePath; }
    const SPIRVMap& GetSPIRVData() const { return m_SPIRVData; }
    ShaderReflectionData& GetReflectionData() { return m_ReflectionData; }
    const ShaderReflectionData& GetReflectionData() const { return m_ReflectionData; }
    const std::vector<ShaderDescriptorSet>& GetShaderDescriptorSets() const { return m_ReflectionData.ShaderDescriptorSets; }
    const BindingLayoutList& GetBindingLayouts() const { return m_BindingLayouts; }

private:
    ShaderHandleMap m_ShaderHandles;
    std::filesystem::path m_FilePath;
    std::string m_Name;
    SPIRVMap m_SPIRVData;
    ShaderReflectionData m_ReflectionData;
    BindingLayoutList m_BindingLayouts;
};

} // namespace Tovin
