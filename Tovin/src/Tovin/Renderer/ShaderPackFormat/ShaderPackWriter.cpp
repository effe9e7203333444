/*
 * Serializes shader programs into one pack image and puts it on disk. AddProgram gathers programs
 * in a map ordered by key; Build walks that map several times, first to number the modules and
 * compute absolute offsets, then to emit the bytes in exactly the order those offsets assumed. The
 * Put helpers append to a growing byte vector and write no tags or field names, so order and field
 * width alone define the layout. Write calls Build, sends the result through a temporary file and
 * leaves a failure's text in m_Error.
 */
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Renderer/ShaderPackFormat/ShaderPackFile.h"

namespace Tovin {

namespace {
    // Appends the object's bytes as they lie in memory, so the byte order is the host's and
    // sizeof(T) is the field width: a uint16_t stage takes 2 bytes, a uint32_t binding 4. Changing
    // a field's declared type therefore changes the file layout. Calls that pass a container's
    // size name the width explicitly, since size_t would otherwise decide it.
    template <typename T>
    void Put(std::vector<uint8_t>& bytes, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* data = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), data, data + sizeof(T));
    }

    // The length is a 64-bit count and no terminator follows: "abc" takes 8 + 3 = 11 bytes, an
    // empty string 8.
    void PutString(std::vector<uint8_t>& bytes, const std::string& text)
    {
        Put<uint64_t>(bytes, text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
    }

    // Iteration order of an unordered map is unspecified, so the reflection maps are written
    // through this sorted copy of their keys.
    template <typename Map>
    std::vector<typename Map::key_type> SortedKeys(const Map& map)
    {
        std::vector<typename Map::key_type> keys;
        for (const auto& entry : map)
            keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // A record is five 4-byte fields, the name and a 2-byte stage: 30 bytes plus the name's
    // characters. An empty map still writes its count of 0.
    void PutImages(std::vector<uint8_t>& bytes, const std::unordered_map<uint32_t, ShaderImageInfo>& images)
    {
        Put<uint32_t>(bytes, uint32_t(images.size()));
        for (uint32_t binding : SortedKeys(images)) {
            const ShaderImageInfo& image = images.at(binding);
            Put(bytes, binding);
            Put(bytes, image.Value0);
            Put(bytes, image.Value1);
            Put(bytes, image.Dimension);
            Put(bytes, image.ArraySize);
            PutString(bytes, image.Name);
            Put(bytes, image.ShaderStage);
        }
    }

    // The fields uniform and storage buffers share, after the binding.
    template <typename Info>
    void PutBuffer(std::vector<uint8_t>& bytes, uint32_t binding, const Info& buffer)
    {
        Put(bytes, binding);
        Put(bytes, buffer.Opaque);
        Put(bytes, buffer.Value0);
        Put(bytes, buffer.Value1);
        PutString(bytes, buffer.Name);
        Put(bytes, buffer.ShaderStage);
    }

    void PutSet(std::vector<uint8_t>& bytes, const ShaderDescriptorSet& set)
    {
        Put<uint32_t>(bytes, uint32_t(set.UniformBuffers.size()));
        for (uint32_t binding : SortedKeys(set.UniformBuffers))
            PutBuffer(bytes, binding, set.UniformBuffers.at(binding));
        Put<uint32_t>(bytes, uint32_t(set.StorageBuffers.size()));
        for (uint32_t binding : SortedKeys(set.StorageBuffers)) {
            PutBuffer(bytes, binding, set.StorageBuffers.at(binding));
            // One byte that uniform buffer records do not have, placed after the shared fields.
            Put(bytes, set.StorageBuffers.at(binding).ReadOnly);
        }
        // The four maps share one record layout and are told apart only by their place in this
        // list; reordering it would change what each block means.
        for (const auto* images : { &set.ImageSamplers, &set.StorageImages, &set.SeparateTextures, &set.SeparateSamplers })
            PutImages(bytes, *images);
        Put<uint32_t>(bytes, uint32_t(set.InputDeclarations.size()));
        for (const std::string& key : SortedKeys(set.InputDeclarations)) {
            const ShaderInputDeclaration& input = set.InputDeclarations.at(key);
            PutString(bytes, key);
            Put(bytes, input.Type);
            Put(bytes, input.Set);
            Put(bytes, input.Binding);
            Put(bytes, input.Count);
            PutString(bytes, input.Name);
        }
        // The pairs are a vector, so they keep the order they were added in instead of being
        // sorted.
        Put<uint32_t>(bytes, uint32_t(set.TextureSamplerPairs.size()));
        for (const TextureSamplerPair& pair : set.TextureSamplerPairs) {
            Put(bytes, pair.TextureBinding);
            Put(bytes, pair.SamplerBinding);
            PutString(bytes, pair.Name);
        }
    }
}

void ShaderPackWriter::AddProgram(const std::string& path, std::vector<ShaderPackModule> modules, ShaderReflectionData reflection)
{
    m_Programs[Identifier(path).GetHash()] = { std::move(modules), std::move(reflection) };
}

// Appends without clearing, which lets Build lay the blocks of all programs end to end in one
// vector and take each block's start from the size before the call.
void ShaderPackWriter::AppendReflectionData(std::vector<uint8_t>& bytes, const ShaderReflectionData& reflection)
{
    Put<uint32_t>(bytes, uint32_t(reflection.ShaderDescriptorSets.size()));
    for (const ShaderDescriptorSet& set : reflection.ShaderDescriptorSets)
        PutSet(bytes, set);
    Put<uint32_t>(bytes, uint32_t(reflection.Resources.size()));
    for (const std::string& key : SortedKeys(reflection.Resources)) {
        const ShaderResourceDeclaration& resource = reflection.Resources.at(key);
        PutString(bytes, key);
        PutString(bytes, resource.GetName());
        Put(bytes, resource.GetValue0());
        Put(bytes, resource.GetValue1());
        Put(bytes, resource.GetValue2());
    }
    Put<uint32_t>(bytes, uint32_t(reflection.ShaderBuffers.size()));
    for (const std::string& key : SortedKeys(reflection.ShaderBuffers)) {
        const ShaderBuffer& buffer = reflection.ShaderBuffers.at(key);
        PutString(bytes, key);
        PutString(bytes, buffer.Name);
        Put(bytes, buffer.Size);
        Put<uint32_t>(bytes, uint32_t(buffer.Uniforms.size()));
        for (const std::string& uniformKey : SortedKeys(buffer.Uniforms)) {
            const ShaderUniform& uniform = buffer.Uniforms.at(uniformKey);
            PutString(bytes, uniformKey);
            PutString(bytes, uniform.Name);
            Put(bytes, uniform.Type);
            Put(bytes, uniform.Size);
            Put(bytes, uniform.Offset);
        }
    }
    // Each range is written whole, as three 4-byte values.
    Put<uint32_t>(bytes, uint32_t(reflection.PushConstantRanges.size()));
    for (const PushConstantRange& range : reflection.PushConstantRanges)
        Put(bytes, range);
}

std::vector<uint8_t> ShaderPackWriter::Build(const Options& options) const
{
    // Module table: each distinct (stage, words) once, in first-use order.
    std::map<std::pair<uint16_t, std::vector<uint32_t>>, uint32_t> moduleIndex;
    // These point into m_Programs, which stays unchanged during this const method, so they remain
    // valid until the words are written.
    std::vector<const ShaderPackModule*> modules;
    std::map<uint32_t, std::vector<uint32_t>> programModules;
    for (const auto& [key, program] : m_Programs)
        for (const ShaderPackModule& module : program.Modules) {
            // The key holds the full words, so modules match by content, and the same words under
            // two stages stay two modules. The proposed index is the current size, which is the
            // slot push_back fills next; an existing entry keeps its index.
            auto [it, added] = moduleIndex.try_emplace({ module.Stage, module.Words }, uint32_t(modules.size()));
            if (added)
                modules.push_back(&module);
            // Repeats are pushed too, so the list is as long as program.Modules, which the size
            // sum below counts on.
            programModules[key].push_back(it->second);
        }

    uint64_t indexSize = 0;
    // An index entry is a 4-byte key, an 8-byte reflection offset, a 4-byte module count and 4
    // bytes per module index: 24 bytes for a program with two modules. This must match what the
    // index loop below writes.
    for (const auto& [key, program] : m_Programs)
        indexSize += 16 + 4 * program.Modules.size();
    const uint64_t tableOffset = sizeof(ShaderPackHeader) + indexSize + (options.ModuleCountAfterIndex ? 4 : 0);
    uint64_t offset = tableOffset + sizeof(ShaderModuleInfo) * modules.size();

    std::vector<ShaderModuleInfo> table;
    for (const ShaderPackModule* module : modules) {
        ShaderModuleInfo info;
        // Counted from the start of the file. With WordCountsInData it points at the count, not at
        // the first word, and a module of 10 words takes 44 bytes instead of 40.
        info.PackedOffset = offset;
        info.WordCount = options.WordCountsInData ? 0 : uint32_t(module->Words.size());
        info.Stage = module->Stage;
        table.push_back(info);
        offset += 4 * module->Words.size() + (options.WordCountsInData ? 4 : 0);
    }
    // Built in a separate vector because the index, which comes earlier in the file, needs each
    // block's offset. Here offset is already the end of the last module's words.
    std::vector<uint8_t> reflection;
    std::map<uint32_t, uint64_t> reflectionOffsets;
    for (const auto& [key, program] : m_Programs) {
        reflectionOffsets[key] = offset + reflection.size();
        AppendReflectionData(reflection, program.Reflection);
    }

    std::vector<uint8_t> bytes;
    ShaderPackHeader header;
    header.ShaderProgramCount = uint32_t(m_Programs.size());
    header.ShaderModuleCount = options.ModuleCountAfterIndex ? 0 : uint32_t(modules.size());
    Put(bytes, header);
    for (const auto& [key, program] : m_Programs) {
        Put(bytes, key);
        Put(bytes, reflectionOffsets[key]);
        // A program without modules has no entry yet; the lookup adds an empty list and a count of
        // 0 is written.
        const std::vector<uint32_t>& indices = programModules[key];
        Put<uint32_t>(bytes, uint32_t(indices.size()));
        for (uint32_t index : indices)
            Put(bytes, index);
    }
    if (options.ModuleCountAfterIndex)
        Put<uint32_t>(bytes, uint32_t(modules.size()));
    for (const ShaderModuleInfo& info : table)
        Put(bytes, info);
    // Same order as the table, since the offsets were summed in that order.
    for (const ShaderPackModule* module : modules) {
        if (options.WordCountsInData)
            Put<uint32_t>(bytes, uint32_t(module->Words.size()));
        for (uint32_t word : module->Words)
            Put(bytes, word);
    }
    bytes.insert(bytes.end(), reflection.begin(), reflection.end());
    return bytes;
}

bool ShaderPackWriter::Write(const std::filesystem::path& path, const Options& options) const
{
    m_Error.clear();
    const std::vector<uint8_t> bytes = Build(options);
    std::filesystem::path temporary = path;
    // Appends to the file name itself, so the temporary file sits in the same directory as the
    // target.
    temporary += ".partial";
    std::error_code error;
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so the check after it catches a failed open, write
        // or flush alike. The file is also closed before it is renamed or removed.
        stream.close();
        if (!stream) {
            m_Error = fmt::format("'{}' could not be written", temporary.string());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (!error)
        return true;
    // The message is taken first because the remove below reuses error.
    m_Error = fmt::format("'{}' could not be replaced: {}", path.string(), error.message());
    std::filesystem::remove(temporary, error);
    return false;
}

} // namespace Tovin
