/*
 * Parses a shader pack from a stream the caller has opened. ReadIndex fills a ShaderPackFile,
 * which the caller keeps and passes to ReadProgram with one of its entries to get that program's
 * stage words and reflection data. The index goes through a BoundedReader, so damage is reported
 * with its byte offset, while program data goes through the plain helpers and comes back as a text
 * that is empty on success. ReadProgram logs nothing itself; ReportDamagedProgram writes the line
 * for a caller that wants one.
 */
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackReader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "Tovin/Core/Log.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

namespace {
    // Smallest stored size of one entry of each list, so that a count is refused before anything is
    // allocated for it when even that many entries cannot fit the bytes left.
    constexpr uint64_t ProgramEntryBytes = 16;
    // The smallest uniform buffer entry is 46 bytes: binding, Opaque, two values, an empty name's
    // 8-byte length and the stage. These sums must follow the read functions below; one that is
    // too large would refuse good files.
    constexpr uint64_t UniformBufferBytes = 4 + 24 + 4 + 4 + 8 + 2;
    constexpr uint64_t StorageBufferBytes = UniformBufferBytes + 1;
    // Binding, two values, dimension and array size at 4 bytes each, then the name's length and
    // the stage.
    constexpr uint64_t ImageBytes = 4 * 5 + 8 + 2;
    // Key length, type, three u32 fields (set, binding, count) and name length add up to 30 bytes.
    constexpr uint64_t InputDeclarationBytes = 8 + 2 + 12 + 8;
    constexpr uint64_t PairBytes = 4 + 4 + 8;
    // One u32 count for each of the eight lists ReadSet reads, which is all an empty set stores.
    constexpr uint64_t SetBytes = 8 * 4;
    constexpr uint64_t ResourceBytes = 8 + 8 + 12;
    constexpr uint64_t ShaderBufferBytes = 8 + 8 + 4 + 4;
    // Lengths of key and name, then type, size and offset.
    constexpr uint64_t UniformBytes = 8 + 8 + 12;
    constexpr uint64_t PushRangeBytes = 12;
    // How much of the file's front the index is first looked for in.
    constexpr uint64_t IndexReadBytes = 16u << 10;
    // Where the header keeps its two counts.
    constexpr uint64_t ProgramCountOffset = 8;
    // The magic and the version take bytes 0 to 7 and the program count bytes 8 to 11. Damage
    // reports use these offsets, so they must follow ShaderPackHeader.
    constexpr uint64_t ModuleCountOffset = 12;

    template <typename T>
    bool Read(StreamReader& stream, T& value)
    {
        // The value's bytes are filled as stored, without conversion, so its type must match the
        // file's layout.
        stream.ReadRaw(value);
        return stream.IsStreamGood();
    }

    // A u32 count of entries of at least entryBytes each that fit the bytes left.
    bool ReadCount(StreamReader& stream, uint32_t& count, uint64_t entryBytes)
    {
        // The count has been consumed when the bytes left are asked for. With 90 bytes left, 3
        // images of at least 30 bytes pass and 4 are refused.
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
        if (!ReadCount(stream, count, ImageBytes))
            return false;
        for (uint32_t i = 0; i < count; i++) {
            uint32_t binding = 0;
            if (!Read(stream, binding))
                return false;
            // A repeated binding reuses its entry, and the later fields win.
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

    // Nothing in the file marks where a list begins, so the reads must keep the stored order. A
    // false return can leave the set partly filled.
    bool ReadSet(StreamReader& stream, ShaderDescriptorSet& set)
    {
        uint32_t count = 0;
        uint32_t binding = 0;
        if (!ReadCount(stream, count, UniformBufferBytes))
            return false;
        for (uint32_t i = 0; i < count; i++)
            if (!Read(stream, binding) || !ReadBuffer(stream, set.UniformBuffers[binding]))
                return false;
        if (!ReadCount(stream, count, StorageBufferBytes))
            return false;
        // Storage entries are the shared fields plus one trailing ReadOnly byte, read into the
        // entry just filled.
        for (uint32_t i = 0; i < count; i++)
            if (!Read(stream, binding) || !ReadBuffer(stream, set.StorageBuffers[binding]) || !Read(stream, set.StorageBuffers[binding].ReadOnly))
                return false;
        for (auto* images : { &set.ImageSamplers, &set.StorageImages, &set.SeparateTextures, &set.SeparateSamplers })
            if (!ReadImages(stream, *images))
                return false;
        if (!ReadCount(stream, count, InputDeclarationBytes))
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
        if (!ReadCount(stream, count, PairBytes))
            return false;
        // The count was already limited by the bytes left, which also limits this allocation.
        set.TextureSamplerPairs.resize(count);
        for (TextureSamplerPair& pair : set.TextureSamplerPairs)
            if (!Read(stream, pair.TextureBinding) || !Read(stream, pair.SamplerBinding) || !ReadString(stream, pair.Name))
                return false;
        return true;
    }

    // What is damaged, or empty: the modules of the program, read into the stage map.
    std::string ReadModules(StreamReader& stream, const ShaderPackFile& file, const ShaderProgramInfo& program,
                            uint64_t fileSize, ShaderPackReader::StageWords& stages)
    {
        for (uint32_t index : program.ModuleIndices) {
            // The index came from the file and was not compared with the table when the pack was
            // indexed.
            if (index >= file.Modules.size())
                return fmt::format("module index {} is past the module table ({} modules)", index, file.Modules.size());
            const ShaderModuleInfo& module = file.Modules[index];
            if (module.PackedOffset > fileSize)
                return fmt::format("module {} starts past the end of the file", index);
            stream.SetStreamPosition(module.PackedOffset);
            // A table count of 0 moves the count into the file in front of the words, and the
            // stream then stands at the first word. If the stored count is 0 as well, the stage is
            // entered with no words.
            uint32_t wordCount = module.WordCount;
            if (wordCount == 0 && !Read(stream, wordCount))
                return fmt::format("module {} has no word count", index);
            // Done in 64 bits and before the resize: a count of 0x40000001 would wrap to 4 bytes
            // in 32 bits.
            if (uint64_t(wordCount) * 4 > stream.GetStreamSize())
                return fmt::format("module {} runs past the end of the file", index);
            // Creates the stage's entry on first use; a second module of the same stage overwrites
            // the first.
            std::vector<uint32_t>& words = stages[module.Stage];
            words.resize(wordCount);
            stream.ReadData(reinterpret_cast<char*>(words.data()), uint64_t(wordCount) * 4);
            if (!stream.IsStreamGood())
                return fmt::format("module {} runs past the end of the file", index);
        }
        return {};
    }

    // A count kept in the header, of entries of entryBytes each, that must fit the bytes left.
    bool CheckHeaderCount(BoundedReader& reader, uint64_t count, uint64_t entryBytes, uint64_t offset, std::string_view what)
    {
        // Both factors are 64-bit, so even the largest u32 count times 24 does not overflow.
        const uint64_t needed = count * entryBytes;
        // The fault is placed at the count's own field in the header, because the reader has
        // already moved past it.
        return needed <= reader.Left() || reader.Fail({ BoundedReader::Fault::DoesNotFit, offset, what, needed, reader.Left() });
    }

    // The index from a reader over the file's front bytes (positions are the file's offsets). False without a
    // report for another magic.
    bool ReadIndexFrom(BoundedReader& reader, std::span<const uint8_t> front, ShaderPackFile& file)
    {
        ShaderPackHeader& header = file.Header;
        // Compared on the raw bytes, before the reader can report anything, so that a file of
        // another kind is turned down without a damage message. Fewer than 4 bytes go on to the
        // header read, which does report.
        if (front.size() >= sizeof(header.Magic) && std::memcmp(front.data(), "TVSP", 4) != 0)
            return false;
        if (!reader.Read(header, "the header"))
            return false;
        if (!CheckHeaderCount(reader, header.ShaderProgramCount, ProgramEntryBytes, ProgramCountOffset, "the program index"))
            return false;
        for (uint32_t i = 0; i < header.ShaderProgramCount; i++) {
            uint32_t key = 0;
            uint32_t count = 0;
            if (!reader.Read(key, "a program's key"))
                return false;
            // With a repeated key, the later program's offset and indices replace the earlier
            // ones.
            ShaderProgramInfo& program = file.Programs[key];
            if (!reader.Read(program.ReflectionDataOffset, "a program's reflection offset")
                || !reader.ReadCount(count, 4, "a program's module indices"))
                return false;
            program.ModuleIndices.resize(count);
            // Read one by one, so that each index passes through the reader's own check.
            for (uint32_t& index : program.ModuleIndices)
                if (!reader.Read(index, "a program's module index"))
                    return false;
        }
        // An inline count is checked as it is read; a header count was read long before, so it
        // needs its own check against what is left now.
        uint32_t moduleCount = header.ShaderModuleCount;
        if (moduleCount == 0) {
            if (!reader.ReadCount(moduleCount, sizeof(ShaderModuleInfo), "the module table"))
                return false;
        } else if (!CheckHeaderCount(reader, moduleCount, sizeof(ShaderModuleInfo), ModuleCountOffset, "the module table"))
            return false;
        file.Modules.resize(moduleCount);
        for (ShaderModuleInfo& module : file.Modules)
            if (!reader.Read(module, "a module table entry"))
                return false;
        return true;
    }

    // The front buffer starts at byte 0 of the file, so the offset can be looked up in the pack
    // directly.
    void ReportDamagedIndex(const std::filesystem::path& path, const BoundedReader::Damage& damage)
    {
        TV_CORE_ERROR("Damaged shader pack '{}' at byte {}: {}", path.string(), damage.Offset,
                      BoundedReader::Describe(damage));
    }
}

// The stream must stand at its start, since the bytes left are taken as the file size. On false
// the file struct is empty again, whatever was parsed before.
bool ShaderPackReader::ReadIndex(StreamReader& stream, const std::filesystem::path& path, ShaderPackFile& file)
{
    file = ShaderPackFile {};
    if (!stream.IsStreamGood())
        return false;
    // The index is many small fields: they are parsed from one read of the file's front part, which grows
    // (read again from the start) while the index runs past it and the file has more.
    const uint64_t fileSize = stream.GetStreamSize();
    std::vector<uint8_t> front;
    // A pack of 100 KiB is tried with 16, 64 and then 100 KiB, and one below 16 KiB is read whole
    // the first time. An empty file gets one try, which fails at the header.
    for (uint64_t size = std::min(fileSize, IndexReadBytes);; size = std::min(fileSize, size * 4)) {
        front.resize(size);
        stream.SetStreamPosition(0);
        stream.ReadData(reinterpret_cast<char*>(front.data()), size);
        // A failed read ends the search at once, as a larger read would need the same bytes again.
        if (!stream.IsStreamGood()) {
            ReportDamagedIndex(path, { BoundedReader::Fault::ReadFailed, 0, "the index" });
            break;
        }
        MemoryStreamReader memory(front);
        // Damage is held back instead of logged, because in a cut-off front part it may be nothing
        // more than the cut.
        std::optional<BoundedReader::Damage> damage;
        BoundedReader reader(memory, [&](const BoundedReader::Damage& found) { damage = found; });
        if (ReadIndexFrom(reader, front, file))
            return true;
        // The header goes too, as the next try reads it again from the front.
        file = ShaderPackFile {};
        if (size == fileSize) {
            // Still empty when the magic was another one, so that case ends without a log line.
            if (damage)
                ReportDamagedIndex(path, *damage);
            break;
        }
    }
    return false;
}

// An empty result means success; otherwise it says what is damaged, and the outputs may be partly
// filled and must not be used. The stage map has to come in empty, or the test for a program
// without stages would miss one. fileSize is the size of the whole file, as the offsets are
// absolute.
std::string ShaderPackReader::ReadProgram(StreamReader& stream, const ShaderPackFile& file, const ShaderProgramInfo& program,
                                          uint64_t fileSize, StageWords& stages, ShaderReflectionData& reflection,
                                          const StageCheck& check)
{
    std::string damage = ReadModules(stream, file, program, fileSize, stages);
    if (!damage.empty())
        return damage;
    // A program whose module list is empty gets this far without a fault.
    if (stages.empty())
        return "it has no stage";
    // The check is optional. It sees each stage's words before the reflection block is read, and
    // its first non-empty text becomes the result unchanged.
    if (check)
        for (const auto& [stage, words] : stages)
            if (std::string fault = check(stage, words); !fault.empty())
                return fault;
    // Equality is let through: at the very end no count can be read, so the next step reports the
    // damage.
    if (program.ReflectionDataOffset > fileSize)
        return "the reflection block starts past the end of the file";
    stream.SetStreamPosition(program.ReflectionDataOffset);
    // False also covers a count too large for the bytes left, so that case gets the same message.
    if (!ReadReflectionData(stream, reflection))
        return "the reflection block runs past the end of the file";
    const size_t setCount = reflection.ShaderDescriptorSets.size();
    // The limit itself is allowed: 8 sets pass, and 9 give "9 descriptor sets (at most 8)".
    if (setCount > ShaderPackFile::MaxDescriptorSets)
        return fmt::format("{} descriptor sets (at most {})", setCount, ShaderPackFile::MaxDescriptorSets);
    return {};
}

void ShaderPackReader::ReportDamagedProgram(const std::filesystem::path& path, std::string_view program, std::string_view damage)
{
    TV_CORE_ERROR("Shader pack '{}': program '{}' is damaged: {}", path.string(), program, damage);
}

// The extension is cut at the last dot of the file part: "fx/Sky.ps.hlsl" becomes "Sky.ps". A dot
// in a folder name is ignored, so "v1.2/Sky" has none that counts and is returned whole.
std::string ShaderPackReader::ShaderNameFromPath(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    const std::string_view filePart = separator == std::string_view::npos ? path : path.substr(separator + 1);
    const size_t dot = filePart.rfind('.');
    return std::string(dot == std::string_view::npos ? path : filePart.substr(0, dot));
}

// The four parts follow each other without markers, so their order is fixed. Entries are added to
// whatever the maps hold, so the caller passes fresh data.
bool ShaderPackReader::ReadReflectionData(StreamReader& stream, ShaderReflectionData& data)
{
    uint32_t count = 0;
    if (!ReadCount(stream, count, SetBytes))
        return false;
    data.ShaderDescriptorSets.resize(count);
    for (ShaderDescriptorSet& set : data.ShaderDescriptorSets)
        if (!ReadSet(stream, set))
            return false;
    if (!ReadCount(stream, count, ResourceBytes))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        std::string key;
        if (!ReadString(stream, key))
            return false;
        // The map key and the declaration's own name are two separate strings in the file, and
        // both are read.
        ShaderResourceDeclaration& resource = data.Resources[key];
        if (!ReadString(stream, resource.m_Name) || !Read(stream, resource.m_Value0) || !Read(stream, resource.m_Value1)
            || !Read(stream, resource.m_Value2))
            return false;
    }
    if (!ReadShaderBuffers(stream, data) || !ReadCount(stream, count, PushRangeBytes))
        return false;
    data.PushConstantRanges.resize(count);
    for (PushConstantRange& range : data.PushConstantRanges)
        if (!Read(stream, range))
            return false;
    return true;
}

// Uniforms are nested in their buffer: name, size, uniform count, then the uniforms before the
// next buffer's key. A buffer with 2 uniforms needs at least 24 + 2 * 28 = 80 bytes.
bool ShaderPackReader::ReadShaderBuffers(StreamReader& stream, ShaderReflectionData& data)
{
    uint32_t count = 0;
    if (!ReadCount(stream, count, ShaderBufferBytes))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        std::string key;
        uint32_t uniformCount = 0;
        if (!ReadString(stream, key))
            return false;
        ShaderBuffer& buffer = data.ShaderBuffers[key];
        if (!ReadString(stream, buffer.Name) || !Read(stream, buffer.Size) || !ReadCount(stream, uniformCount, UniformBytes))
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
