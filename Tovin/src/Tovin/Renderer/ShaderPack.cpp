#include "Tovin/Renderer/ShaderPack.h"

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/SpirvHeader.h"
#include "Tovin/Renderer/VulkanShader.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {
    // Every device refuses such code; here the pack is named as the damaged file.
    std::string CheckSpirvHeader(uint16_t stage, const std::vector<uint32_t>& words)
    {
        const std::string fault = rhi::DescribeSpirvHeaderFault(words.data(), words.size() * 4);
        return fault.empty() ? fault : fmt::format("the module of stage 0x{:04x} is not SPIR-V: {}", stage, fault);
    }
}

ShaderPack::ShaderPack(const std::filesystem::path& path) : m_Path(path)
{
    FileStreamReader stream(path);
    m_FileSize = stream.GetStreamSize();
    m_Loaded = ShaderPackReader::ReadIndex(stream, path, m_File);
    std::error_code error;
    m_FileTime = std::filesystem::last_write_time(path, error);
}

bool ShaderPack::Contains(std::string_view path) const { return m_File.Programs.contains(Identifier(path).GetHash()); }

Ref<Shader> ShaderPack::LoadShader(std::string_view path)
{
    auto program = m_File.Programs.find(Identifier(path).GetHash());
    TV_CORE_VERIFY(program != m_File.Programs.end(), "Shader '{}' is not in the shader pack '{}'", path, m_Path.string());

    Ref<VulkanShader> shader = Ref<VulkanShader>::Create(ShaderNameFromPath(path), std::filesystem::path(path));
    ShaderPackReader::StageWords stages;
    std::string damage;
    {
        FileStreamReader stream(m_Path);
        const uint64_t fileSize = stream.GetStreamSize();
        std::error_code error;
        const std::filesystem::file_time_type fileTime = std::filesystem::last_write_time(m_Path, error);
        // A file rewritten to the same size is told apart by its modification time.
        if (!stream.IsStreamGood() || fileSize != m_FileSize || error || fileTime != m_FileTime)
            damage = "the file changed after it was opened";
        if (damage.empty())
            damage = ShaderPackReader::ReadProgram(stream, m_File, program->second, fileSize, stages,
                                                   shader->GetReflectionData(), CheckSpirvHeader);
    }
    if (!damage.empty()) {
        ShaderPackReader::ReportDamagedProgram(m_Path, path, damage);
        return nullptr;
    }
    VulkanShader::SPIRVMap words;
    for (auto& [stage, stageWords] : stages)
        words[rhi::ShaderType(stage)] = std::move(stageWords);
    shader->CreateShaderHandles(words);
    shader->CreateBindingLayouts();
    return shader;
}

} // namespace Tovin
