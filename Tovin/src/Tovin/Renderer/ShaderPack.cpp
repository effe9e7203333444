/*
 * Opens a shader pack, keeps its index in memory and builds shaders from it on demand. The
 * constructor checks the header and has ReadIndex parse the program and module tables; LoadShader
 * then finds a program by its path's hash, reopens the file and reads that program's SPIR-V words
 * and reflection block. Because the kept offsets only fit the file that was indexed, size and
 * modification time are compared before they are used. The read helpers return false at the first
 * short read or impossible count, and LoadShader turns the first fault into one error line.
 */
#include "Tovin/Renderer/ShaderPack.h"

#include <algorithm>
#include <cstring>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/SpirvHeader.h"
#include "Tovin/Renderer/VulkanShader.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

namespace Tovin {

namespace {
    // Smallest stored size of one entry of each list, so that a count is refused before anything is
    // allocated for it when even that many entries cannot fit the bytes left.
    constexpr uint64_t kProgramEntryBytes = 16;
    // Binding, Opaque, two values, the name's 8-byte length and the stage: 46 bytes for an entry
    // with an empty name. Adding a stored field means changing the sum here as well.
    constexpr uint64_t kUniformBufferBytes = 4 + 24 + 4 + 4 + 8 + 2;
    constexpr uint64_t kStorageBufferBytes = kUniformBufferBytes + 1;
    // Five u32 fields (the binding, two values, dimension and array size), the name's length and
    // the stage: 30 bytes.
    constexpr uint64_t kImageBytes = 4 * 5 + 8 + 2;
    // The key's length, a 2-byte type, then set, binding and count, and the name's length.
    constexpr uint64_t kInputDeclarationBytes = 8 + 2 + 12 + 8;
    constexpr uint64_t kPairBytes = 4 + 4 + 8;
    // An empty set still stores its eight list counts: uniform buffers, storage buffers, four
    // image lists, input declarations and texture-sampler pairs.
    constexpr uint64_t kSetBytes = 8 * 4;
    constexpr uint64_t kResourceBytes = 8 + 8 + 12;
    // Lengths of key and name, the size and the count of uniforms, which may be 0.
    constexpr uint64_t kShaderBufferBytes = 8 + 8 + 4 + 4;
    constexpr uint64_t kUniformBytes = 8 + 8 + 12;
    constexpr uint64_t kPushRangeBytes = 12;
    // How much of the file after the header the index is first looked for in.
    constexpr uint64_t kIndexReadBytes = 16u << 10;

    // Copies raw bytes into the value, so T must have exactly the stored layout. After false the
    // value must not be used.
    template <typename T>
    bool Read(StreamReader& stream, T& value)
    {
        stream.ReadRaw(value);
        return stream.IsStreamGood();
    }

    // A u32 count of entries of at least entryBytes each that fit the bytes left.
    bool ReadCount(StreamReader& stream, uint32_t& count, uint64_t entryBytes)
    {
        // GetStreamSize gives the bytes left from the current position, here already past the
        // count itself. 100 images need at least 3000 bytes, so with 2999 left the count is
        // refused.
        return Read(stream, count) && uint64_t(count) * entryBytes <= stream.GetStreamSize();
    }

    bool ReadString(StreamReader& stream, std::string& text)
    {
        stream.ReadString(text);
        return stream.IsStreamGood();
    }

    bool ReadImages(StreamReader& stream, std::unordered_map<uint32_t, ShaderImageInfo>& images)
    {
        uint32_t count = 0;
        if (!ReadCount(stream, count, kImageBytes))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t binding = 0;
            if (!Read(stream, binding))
                return false;
            // A binding stored twice ends as one entry, with the later fields written over the
            // earlier ones.
            ShaderImageInfo& image = images[binding];
            if (!Read(stream, image.Value0) || !Read(stream, image.Value1) || !Read(stream, image.Dimension)
                || !Read(stream, image.ArraySize) || !ReadString(stream, image.Name) || !Read(stream, image.ShaderStage))
                return false;
        }
        return true;
    }

    // The fields uniform and storage buffers share, after the binding.
    template <typename Info>
    bool ReadBuffer(StreamReader& stream, Info& buffer)
    {
        return Read(stream, buffer.Opaque) && Read(stream, buffer.Value0) && Read(stream, buffer.Value1) && ReadString(stream, buffer.Name)
            && Read(stream, buffer.ShaderStage);
    }

    // The lists carry no tags, so their order here is the format: reading one out of turn would
    // misread everything after it. On false the set is left partly filled.
    bool ReadSet(StreamReader& stream, ShaderDescriptorSet& set)
    {
        uint32_t count = 0;
        uint32_t binding = 0;
        if (!ReadCount(stream, count, kUniformBufferBytes))
            return false;
        for (uint32_t i = 0; i < count; i++)
            if (!Read(stream, binding) || !ReadBuffer(stream, set.UniformBuffers[binding]))
                return false;
        if (!ReadCount(stream, count, kStorageBufferBytes))
            return false;
        // The ReadOnly byte follows the shared fields, which is why the smallest storage entry is
        // one byte longer than a uniform one.
        for (uint32_t i = 0; i < count; i++)
            if (!Read(stream, binding) || !ReadBuffer(stream, set.StorageBuffers[binding]) || !Read(stream, set.StorageBuffers[binding].ReadOnly))
                return false;
        // These four lists share one entry layout and are stored in exactly this order.
        for (auto* images : { &set.ImageSamplers, &set.StorageImages, &set.SeparateTextures, &set.SeparateSamplers })
            if (!ReadImages(stream, *images))
                return false;
        if (!ReadCount(stream, count, kInputDeclarationBytes))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            std::string key;
            if (!ReadString(stream, key))
                return false;
            ShaderInputDeclaration& input = set.InputDeclarations[key];
            if (!Read(stream, input.Type) || !Read(stream, input.Set) || !Read(stream, input.Binding) || !Read(stream, input.Count)
                || !ReadString(stream, input.Name))
                return false;
        }
        if (!ReadCount(stream, count, kPairBytes))
            return false;
        // Resizing is bounded, since ReadCount has already held the count against the bytes left.
        set.TextureSamplerPairs.resize(count);
        for (TextureSamplerPair& pair : set.TextureSamplerPairs)
            if (!Read(stream, pair.TextureBinding) || !Read(stream, pair.SamplerBinding) || !ReadString(stream, pair.Name))
                return false;
        return true;
    }

    // What is damaged, or empty: the modules of the program, read into the stage map.
    std::string ReadModules(StreamReader& stream, const ShaderPackFile& file, const ShaderProgramInfo& program,
                            uint64_t fileSize, VulkanShader::SPIRVMap& stages)
    {
        for (uint32_t index : program.ModuleIndices) {
            // ReadIndex takes the indices over unchecked, because the module table comes after
            // them, so the range is tested here before the access.
            if (index >= file.Modules.size())
                return fmt::format("module index {} is past the module table ({} modules)", index, file.Modules.size());
            const ShaderModuleInfo& module = file.Modules[index];
            // An offset equal to the file size gets past this test and is caught below, by the
            // missing word count or by the size check.
            if (module.PackedOffset > fileSize)
                return fmt::format("module {} starts past the end of the file", index);
            stream.SetStreamPosition(module.PackedOffset);
            uint32_t wordCount = module.WordCount;
            if (wordCount == 0 && !Read(stream, wordCount))
                return fmt::format("module {} has no word count", index);
            // Tested before the vector grows, so a damaged count cannot cause a huge allocation.
            // 1000 words need 4000 bytes after the current position.
            if (uint64_t(wordCount) * 4 > stream.GetStreamSize())
                return fmt::format("module {} runs past the end of the file", index);
            // When two modules name the same stage, the later one's words replace the earlier
            // one's.
            std::vector<uint32_t>& words = stages[rhi::ShaderType(module.Stage)];
            words.resize(wordCount);
            stream.ReadData(reinterpret_cast<char*>(words.data()), uint64_t(wordCount) * 4);
            if (!stream.IsStreamGood())
                return fmt::format("module {} runs past the end of the file", index);
        }
        return {};
    }
}

// Each early return leaves m_Loaded false and m_File empty, which is how a file that is missing,
// too short or of another magic shows up.
ShaderPack::ShaderPack(const std::filesystem::path& path) : m_Path(path)
{
    FileStreamReader stream(path);
    if (!stream.IsStreamGood())
        return;
    ShaderPackHeader header;
    if (stream.GetStreamSize() < sizeof(header) || !Read(stream, header) || std::memcmp(header.Magic, "TVSP", 4) != 0)
        return;
    m_File.Header = header;
    // The header has been consumed by now, so it is added back: a 1000-byte file has 984 left and
    // is recorded as 1000. LoadShader compares this with the size seen by a freshly opened reader.
    m_FileSize = sizeof(header) + stream.GetStreamSize();
    std::error_code error;
    // The error_code overload keeps a failed query from throwing.
    m_FileTime = std::filesystem::last_write_time(path, error);
    // The index is many small fields: they are parsed from one read of the file's front part, which grows
    // (read again from the header on) while the index runs past it and the file has more.
    const uint64_t rest = m_FileSize - sizeof(header);
    std::vector<uint8_t> front;
    // Each try reads four times as much, capped at the rest: for 100 KiB after the header the
    // sizes are 16, 64 and 100 KiB.
    for (uint64_t size = std::min(rest, kIndexReadBytes);; size = std::min(rest, size * 4)) {
        front.resize(size);
        stream.SetStreamPosition(sizeof(header));
        stream.ReadData(reinterpret_cast<char*>(front.data()), size);
        if (!stream.IsStreamGood())
            break;
        MemoryStreamReader memory(front);
        m_Loaded = ReadIndex(memory);
        // A failed parse may only mean that the front part was cut short, so it is final only once
        // everything after the header was read.
        if (m_Loaded || size == rest)
            break;
        // Drops what the cut-off parse left behind. The header stays, as ReadIndex takes its
        // counts from there.
        m_File.Programs.clear();
        m_File.Modules.clear();
    }
    // A failed index also loses its header, so GetFile shows an empty pack and Contains is false
    // for every path.
    if (!m_Loaded)
        m_File = ShaderPackFile {};
}

// Expects m_File.Header to be filled and the stream to stand right after the header. It may leave
// partial tables on false; the constructor clears them.
bool ShaderPack::ReadIndex(StreamReader& stream)
{
    // The program count sits in the header, away from the entries, so it is checked by hand: 10
    // programs need at least 160 bytes.
    if (uint64_t(m_File.Header.ShaderProgramCount) * kProgramEntryBytes > stream.GetStreamSize())
        return false;
    for (uint32_t i = 0; i < m_File.Header.ShaderProgramCount; i++) {
        uint32_t key = 0;
        uint32_t count = 0;
        if (!Read(stream, key))
            return false;
        // A key stored twice keeps one entry, with the later offset and module indices.
        ShaderProgramInfo& program = m_File.Programs[key];
        if (!Read(stream, program.ReflectionDataOffset) || !ReadCount(stream, count, 4))
            return false;
        program.ModuleIndices.resize(count);
        stream.ReadData(reinterpret_cast<char*>(program.ModuleIndices.data()), uint64_t(count) * 4);
        if (!stream.IsStreamGood())
            return false;
    }
    // A header count of 0 means the real count comes next in the stream. That one may be 0 too,
    // which gives an empty table.
    uint32_t moduleCount = m_File.Header.ShaderModuleCount;
    if (moduleCount == 0 && !Read(stream, moduleCount))
        return false;
    if (uint64_t(moduleCount) * sizeof(ShaderModuleInfo) > stream.GetStreamSize())
        return false;
    m_File.Modules.resize(moduleCount);
    // Entries are read as whole structs, so the layout of ShaderModuleInfo is the file format; its
    // size is asserted where it is declared.
    stream.ReadData(reinterpret_cast<char*>(m_File.Modules.data()), uint64_t(moduleCount) * sizeof(ShaderModuleInfo));
    return stream.IsStreamGood();
}

// Only hashes are compared, as the index holds no paths; two paths with the same hash would count
// as the same program.
bool ShaderPack::Contains(std::string_view path) const { return m_File.Programs.contains(Identifier(path).GetHash()); }

// "Shaders/PBR.hlsl" gives "PBR" and "Blur.vs.hlsl" gives "Blur.vs", while "Shaders/Blur" has no
// dot and stays whole. The dot is looked for after the last separator, so one in a folder name
// does not count.
std::string ShaderPack::ShaderNameFromPath(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    const std::string_view filePart = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const size_t dot = filePart.rfind('.');
    return std::string(dot == std::string_view::npos ? path : filePart.substr(0, dot));
}

// Returns null after logging when the program is damaged, and ShaderLibrary::Load makes that
// fatal. Stage handles and layouts are created only after every check has passed.
Ref<Shader> ShaderPack::LoadShader(std::string_view path)
{
    auto program = m_File.Programs.find(Identifier(path).GetHash());
    TV_CORE_VERIFY(program != m_File.Programs.end(), "Shader '{}' is not in the shader pack '{}'", path, m_Path.string());

    // Created before anything is read, because the reflection block is parsed straight into it. On
    // damage it is dropped, half filled, with the return.
    Ref<VulkanShader> shader = Ref<VulkanShader>::Create(ShaderNameFromPath(path), std::filesystem::path(path));
    VulkanShader::SPIRVMap stages;
    std::string damage;
    {
        FileStreamReader stream(m_Path);
        // Nothing has been read yet, so the bytes left are the whole file, which is what the
        // offset checks below need.
        const uint64_t fileSize = stream.GetStreamSize();
        std::error_code error;
        const std::filesystem::file_time_type fileTime = std::filesystem::last_write_time(m_Path, error);
        // A file rewritten to the same size is told apart by its modification time.
        if (!stream.IsStreamGood() || fileSize != m_FileSize || error || fileTime != m_FileTime)
            damage = "the file changed after it was opened";
        // Every later step runs or reports only while damage is empty, so the message names the
        // first fault found.
        if (damage.empty())
            damage = ReadModules(stream, m_File, program->second, fileSize, stages);
        if (damage.empty() && stages.empty())
            damage = "it has no stage";
        // Every device refuses such code; here the pack is named as the damaged file.
        for (const auto& [stage, words] : stages) {
            const std::string fault = rhi::DescribeSpirvHeaderFault(words.data(), words.size() * 4);
            if (damage.empty() && !fault.empty())
                damage = fmt::format("the module of stage 0x{:04x} is not SPIR-V: {}", uint32_t(stage), fault);
        }
        if (damage.empty()) {
            // An offset exactly at the end passes here, and the first count read then fails.
            if (program->second.ReflectionDataOffset > fileSize)
                damage = "the reflection block starts past the end of the file";
            else {
                stream.SetStreamPosition(program->second.ReflectionDataOffset);
                if (!ReadReflectionData(stream, shader->GetReflectionData()))
                    damage = "the reflection block runs past the end of the file";
            }
        }
        const size_t setCount = shader->GetReflectionData().ShaderDescriptorSets.size();
        if (damage.empty() && setCount > VulkanShader::MaxDescriptorSets)
            damage = fmt::format("{} descriptor sets (at most {})", setCount, VulkanShader::MaxDescriptorSets);
    }
    if (!damage.empty()) {
        TV_CORE_ERROR("Shader pack '{}': program '{}' is damaged: {}", m_Path.string(), path, damage);
        return nullptr;
    }
    shader->CreateShaderHandles(stages);
    shader->CreateBindingLayouts();
    return shader;
}

// Reads descriptor sets, resources, shader buffers and push constant ranges, in stored order. The
// data should come in empty: the maps are added to, never cleared.
bool ShaderPack::ReadReflectionData(StreamReader& stream, ShaderReflectionData& data)
{
    uint32_t count = 0;
    if (!ReadCount(stream, count, kSetBytes))
        return false;
    data.ShaderDescriptorSets.resize(count);
    for (ShaderDescriptorSet& set : data.ShaderDescriptorSets)
        if (!ReadSet(stream, set))
            return false;
    if (!ReadCount(stream, count, kResourceBytes))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        std::string key;
        if (!ReadString(stream, key))
            return false;
        ShaderResourceDeclaration& resource = data.Resources[key];
        if (!ReadString(stream, resource.m_Name) || !Read(stream, resource.m_Value0) || !Read(stream, resource.m_Value1)
            || !Read(stream, resource.m_Value2))
            return false;
    }
    // The push range count directly follows the shader buffers, so the order of these two calls
    // matters.
    if (!ReadShaderBuffers(stream, data) || !ReadCount(stream, count, kPushRangeBytes))
        return false;
    data.PushConstantRanges.resize(count);
    for (PushConstantRange& range : data.PushConstantRanges)
        if (!Read(stream, range))
            return false;
    return true;
}

// Each buffer is followed at once by its own uniforms, whose count is checked against the bytes
// left after the buffer's name and size.
bool ShaderPack::ReadShaderBuffers(StreamReader& stream, ShaderReflectionData& data)
{
    uint32_t count = 0;
    if (!ReadCount(stream, count, kShaderBufferBytes))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        std::string key;
        uint32_t uniformCount = 0;
        if (!ReadString(stream, key))
            return false;
        ShaderBuffer& buffer = data.ShaderBuffers[key];
        if (!ReadString(stream, buffer.Name) || !Read(stream, buffer.Size) || !ReadCount(stream, uniformCount, kUniformBytes))
            return false;
        for (uint32_t u = 0; u < uniformCount; u++) {
            std::string uniformKey;
            if (!ReadString(stream, uniformKey))
                return false;
            ShaderUniform& uniform = buffer.Uniforms[uniformKey];
            if (!ReadString(stream, uniform.Name) || !Read(stream, uniform.Type) || !Read(stream, uniform.Size)
                || !Read(stream, uniform.Offset))
                return false;
        }
    }
    return true;
}

} // namespace Tovin
