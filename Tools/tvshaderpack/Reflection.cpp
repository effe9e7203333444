/*
 * Reads the compiled SPIR-V of a program and fills one ShaderReflectionData with what the stages
 * bind. A StageReflector per stage adds to the same data, so a binding used by two stages ends up
 * as one entry with both stage bits. Resources the runtime cannot bind stop the build here with a
 * BuildError. Texture and sampler pairs and the input declarations are made only after the last
 * stage, from the merged result.
 */
#include "Reflection.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <spirv_cross/spirv_cross_c.h>

#include "BuildError.h"

namespace Tovin::ShaderBuild {

namespace {
    // Sets are numbered from 0, so 7 is the highest one accepted.
    constexpr uint32_t kMaxSets = 8;
    // The smallest push-constant limit of the devices the runtime runs on.
    constexpr uint32_t kMaxPushBytes = 128;

    constexpr uint16_t kOpConstant = 43;
    constexpr uint16_t kOpAccessChain = 65;
    constexpr uint16_t kOpInBoundsAccessChain = 66;

    // Ids of the module's scalar constants, and whether any access chain into the variable takes an index that
    // is not one of them.
    bool IndexedDynamically(const std::vector<uint32_t>& words, uint32_t variable)
    {
        std::set<uint32_t> constants;
        // A SPIR-V module starts with a five-word header. After it, the first word of an
        // instruction holds its length in words in the high half and the opcode in the low half:
        // 0x0004002B is four words long with opcode 43, a constant.
        for (size_t i = 5; i < words.size();) {
            const uint32_t count = words[i] >> 16;
            const uint16_t op = words[i] & 0xFFFFu;
            // A length of zero would never advance the loop, and one past the end would read
            // outside the module.
            if (count == 0 || i + count > words.size())
                break;
            // Word 2 of a constant is its result id. SPIR-V places constants before function
            // bodies, so one pass knows them by the time an access chain refers to them.
            if (op == kOpConstant && count >= 3)
                constants.insert(words[i + 2]);
            // Word 3 of an access chain is the variable it starts from and word 4 the first index,
            // which is why at least five words are needed. For an array of textures that first
            // index picks the element.
            if ((op == kOpAccessChain || op == kOpInBoundsAccessChain) && count >= 5 && words[i + 3] == variable
                && !constants.contains(words[i + 4]))
                return true;
            i += count;
        }
        return false;
    }

    // Maps a SPIR-V type to the runtime's ShaderDataType number, or to 0 when there is no match.
    // Only 3x3 and 4x4 float matrices have a code; a 2x2 matrix gives 0.
    uint32_t DataTypeCode(spvc_type type)
    {
        const unsigned vector = spvc_type_get_vector_size(type);
        const unsigned columns = spvc_type_get_columns(type);
        switch (spvc_type_get_basetype(type)) {
            case SPVC_BASETYPE_FP32:
                if (columns == 3 && vector == 3)
                    return uint32_t(ShaderDataType::Mat3);
                if (columns == 4 && vector == 4)
                    return uint32_t(ShaderDataType::Mat4);
                // Relies on the enum listing the vector types right after the scalar, in order of
                // size: a three-component float becomes Float + 2.
                return columns == 1 && vector >= 1 && vector <= 4 ? uint32_t(ShaderDataType::Float) + vector - 1 : 0;
            case SPVC_BASETYPE_INT32:
            // Unsigned values share the codes of the signed ones.
            case SPVC_BASETYPE_UINT32:
                return columns == 1 && vector >= 1 && vector <= 4 ? uint32_t(ShaderDataType::Int) + vector - 1 : 0;
            case SPVC_BASETYPE_BOOLEAN: return uint32_t(ShaderDataType::Bool);
            default: return 0;
        }
    }

    // Reflects one stage into data shared with the program's other stages. The constructor parses
    // the SPIR-V, and Reflect then walks the resource kinds. It keeps references to the stage, the
    // source name and the data, so these must outlive it.
    class StageReflector {
    public:
        StageReflector(const CompiledStage& stage, const std::string& source, ShaderReflectionData& data)
            : m_Stage(stage), m_Source(source), m_Data(data)
        {
            if (spvc_context_create(&m_Context) != SPVC_SUCCESS)
                throw BuildError(source, "the reflection context cannot be created");
            spvc_parsed_ir ir = nullptr;
            // The calls depend on each other, and || stops at the first failure. The compiler
            // takes over the parsed module, and no backend is needed because nothing is translated
            // back to source.
            if (spvc_context_parse_spirv(m_Context, stage.Words.data(), stage.Words.size(), &ir) != SPVC_SUCCESS
                || spvc_context_create_compiler(m_Context, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &m_Compiler) != SPVC_SUCCESS
                || spvc_compiler_create_shader_resources(m_Compiler, &m_Resources) != SPVC_SUCCESS)
                throw BuildError(source, fmt::format("the SPIR-V cannot be reflected: {}", spvc_context_get_last_error_string(m_Context)));
        }
        // The context owns the compiler, the resource lists and the name strings, so this one call
        // frees them all.
        ~StageReflector() { spvc_context_destroy(m_Context); }

        void Reflect()
        {
            // The reflection data keeps textures and samplers in separate maps, so a combined one
            // has no place to go.
            if (!List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE).empty())
                throw BuildError(m_Source, fmt::format("'{}' is a combined image sampler; use a texture and a sampler",
                                                       List(SPVC_RESOURCE_TYPE_SAMPLED_IMAGE).front().name));
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) {
                // The entry is found by set and binding. If the vertex stage (0x0001) and the
                // fragment stage (0x0010) both use it, the second visit lands on the same entry
                // and the stage bits become 0x0011.
                ShaderUniformBufferInfo& info = Set(resource).UniformBuffers[Binding(resource)];
                info.Name = resource.name;
                info.ShaderStage |= m_Stage.Stage;
                AddResource(resource, 1);
            }
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_STORAGE_BUFFER)) {
                ShaderStorageBufferInfo& info = Set(resource).StorageBuffers[Binding(resource)];
                info.Name = resource.name;
                info.ShaderStage |= m_Stage.Stage;
                info.ReadOnly = HasBlockDecoration(resource, SpvDecorationNonWritable) ? 1 : 0;
                AddResource(resource, 1);
            }
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_STORAGE_IMAGE)) {
                spvc_type type = spvc_compiler_get_type_handle(m_Compiler, resource.base_type_id);
                // An image declared write-only carries the NonReadable decoration and may leave
                // out its format; one that can be read must state it.
                if (spvc_type_get_image_storage_format(type) == SpvImageFormatUnknown
                    && !spvc_compiler_get_decoration(m_Compiler, resource.id, SpvDecorationNonReadable))
                    throw BuildError(m_Source, fmt::format("the storage image '{}' is read without a format qualifier", resource.name));
                AddImage(resource, Set(resource).StorageImages, ImageDimension(resource));
            }
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_SEPARATE_IMAGE))
                AddImage(resource, Set(resource).SeparateTextures, ImageDimension(resource));
            // Samplers have no image dimension and are stored with 0.
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS))
                AddImage(resource, Set(resource).SeparateSamplers, 0);
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_PUSH_CONSTANT))
                AddPushBlock(resource);
            // 0x0001 is the vertex entry in the compiler's stage table. Inputs of other stages are
            // not checked.
            if (m_Stage.Stage == 0x0001)
                CheckVertexInputs();
        }

    private:
        // Copies the list into a vector, empty when the stage has no resource of that type. The
        // name pointers in the copies still belong to the context.
        std::vector<spvc_reflected_resource> List(spvc_resource_type type)
        {
            const spvc_reflected_resource* list = nullptr;
            size_t count = 0;
            spvc_resources_get_resource_list_for_type(m_Resources, type, &list, &count);
            return std::vector<spvc_reflected_resource>(list, list + count);
        }

        uint32_t Binding(const spvc_reflected_resource& resource)
        {
            return spvc_compiler_get_decoration(m_Compiler, resource.id, SpvDecorationBinding);
        }

        // Returns the resource's descriptor set, growing the vector when needed: set 3 in empty
        // data creates sets 0 to 3, the first three empty. Growing may move the sets, so a
        // returned reference holds only until the next call.
        ShaderDescriptorSet& Set(const spvc_reflected_resource& resource)
        {
            const uint32_t set = spvc_compiler_get_decoration(m_Compiler, resource.id, SpvDecorationDescriptorSet);
            if (set >= kMaxSets)
                throw BuildError(m_Source, fmt::format("'{}' is in set {}; sets 0 to {} are available", resource.name, set, kMaxSets - 1));
            if (m_Data.ShaderDescriptorSets.size() <= set)
                m_Data.ShaderDescriptorSets.resize(set + 1);
            return m_Data.ShaderDescriptorSets[set];
        }

        // Multiplies all array dimensions, so a [2][3] array counts 6 and a plain resource 1. It
        // reads type_id, which keeps the array dimensions that base_type_id leaves out.
        uint32_t ArraySize(const spvc_reflected_resource& resource)
        {
            spvc_type type = spvc_compiler_get_type_handle(m_Compiler, resource.type_id);
            uint32_t size = 1;
            for (unsigned i = 0; i < spvc_type_get_num_array_dimensions(type); i++) {
                const uint32_t dimension = spvc_type_get_array_dimension(type, i);
                // Zero stands for an array of open length, and a dimension that is not literal
                // depends on a specialization constant; neither gives a count at build time.
                if (dimension == 0 || !spvc_type_array_dimension_is_literal(type, i))
                    throw BuildError(m_Source, fmt::format("'{}' is an array without a fixed size", resource.name));
                size *= dimension;
            }
            return size;
        }

        // The result is a code rather than a number of axes: 3 means a cube image, while a real 3D
        // image is refused.
        uint32_t ImageDimension(const spvc_reflected_resource& resource)
        {
            spvc_type type = spvc_compiler_get_type_handle(m_Compiler, resource.base_type_id);
            switch (spvc_type_get_image_dimension(type)) {
                case SpvDim2D: return 2;
                case SpvDimCube: return 3;
                case SpvDim1D: throw BuildError(m_Source, fmt::format("'{}' is a 1D image; use a 2D image", resource.name));
                case SpvDim3D: throw BuildError(m_Source, fmt::format("'{}' is a 3D image, which cannot be bound", resource.name));
                default: throw BuildError(m_Source, fmt::format("'{}' has an image dimension that cannot be bound", resource.name));
            }
        }

        bool HasBlockDecoration(const spvc_reflected_resource& resource, SpvDecoration decoration)
        {
            const SpvDecoration* decorations = nullptr;
            size_t count = 0;
            if (spvc_compiler_get_buffer_block_decorations(m_Compiler, resource.id, &decorations, &count) != SPVC_SUCCESS)
                return false;
            // readonly can sit on the block's members or on the variable itself, so both places
            // are looked at.
            return std::find(decorations, decorations + count, decoration) != decorations + count
                || spvc_compiler_get_decoration(m_Compiler, resource.id, decoration);
        }

        // Shared by storage images, textures and samplers; the caller passes the map to fill.
        // Arrays of more than one element must be indexed by constants in this stage, and a single
        // element is not checked.
        void AddImage(const spvc_reflected_resource& resource, std::unordered_map<uint32_t, ShaderImageInfo>& images, uint32_t dimension)
        {
            const uint32_t arraySize = ArraySize(resource);
            if (arraySize > 1 && IndexedDynamically(m_Stage.Words, resource.id))
                throw BuildError(m_Source, fmt::format("'{}' is indexed by a value that is not a constant", resource.name));
            ShaderImageInfo& info = images[Binding(resource)];
            info.Name = resource.name;
            info.Dimension = dimension;
            info.ArraySize = arraySize;
            info.ShaderStage |= m_Stage.Stage;
            AddResource(resource, arraySize);
        }

        void AddResource(const spvc_reflected_resource& resource, uint32_t count)
        {
            // The set number needs no range check here, because the callers have already gone
            // through Set.
            const uint32_t set = spvc_compiler_get_decoration(m_Compiler, resource.id, SpvDecorationDescriptorSet);
            // Entries are keyed by name, so a resource seen again in a later stage replaces its
            // earlier declaration.
            m_Data.Resources[resource.name] = ShaderResourceDeclaration(resource.name, set, Binding(resource), count);
        }

        void AddPushBlock(const spvc_reflected_resource& resource)
        {
            std::string name = spvc_compiler_get_name(m_Compiler, resource.id);
            if (name.empty())
                name = resource.name;
            spvc_type type = spvc_compiler_get_type_handle(m_Compiler, resource.base_type_id);
            size_t size = 0;
            spvc_compiler_get_declared_struct_size(m_Compiler, type, &size);
            // Two 4x4 float matrices fill the 128 bytes exactly; one more float makes 132 and
            // stops the build.
            if (size > kMaxPushBytes)
                throw BuildError(m_Source, fmt::format("the push-constant block '{}' has {} bytes; at most {} fit", name, size, kMaxPushBytes));
            ShaderBuffer& buffer = m_Data.ShaderBuffers[name];
            buffer.Name = name;
            // Stages may declare the same block at different lengths, and the longest wins: 64
            // bytes in one and 80 in the other give 80.
            buffer.Size = std::max(buffer.Size, uint32_t(size));
            for (unsigned i = 0; i < spvc_type_get_num_member_types(type); i++) {
                unsigned offset = 0;
                size_t memberSize = 0;
                spvc_compiler_type_struct_member_offset(m_Compiler, type, i, &offset);
                spvc_compiler_get_declared_struct_member_size(m_Compiler, type, i, &memberSize);
                // Uniforms are keyed with the block name in front, so member Model of block pc
                // becomes "pc.Model".
                const std::string memberName = name + "." + spvc_compiler_get_member_name(m_Compiler, resource.base_type_id, i);
                ShaderUniform& uniform = buffer.Uniforms[memberName];
                uniform.Name = memberName;
                uniform.Type = DataTypeCode(spvc_compiler_get_type_handle(m_Compiler, spvc_type_get_member_type(type, i)));
                uniform.Size = uint32_t(memberSize);
                uniform.Offset = offset;
            }
            // The stages share a single range. The first stage with a block creates it, and later
            // ones add their stage bit to it.
            if (m_Data.PushConstantRanges.empty())
                m_Data.PushConstantRanges.push_back({});
            PushConstantRange& range = m_Data.PushConstantRanges.front();
            range.ShaderStage |= m_Stage.Stage;
            range.Size = buffer.Size;
        }

        void CheckVertexInputs()
        {
            std::vector<uint32_t> locations;
            for (const spvc_reflected_resource& resource : List(SPVC_RESOURCE_TYPE_STAGE_INPUT))
                locations.push_back(spvc_compiler_get_decoration(m_Compiler, resource.id, SpvDecorationLocation));
            // Once sorted, each location must equal its index. Locations 2, 0, 1 pass; 0, 2 fail
            // because index 1 holds 2; a repeated location fails as well. A shader without inputs
            // passes.
            std::sort(locations.begin(), locations.end());
            for (uint32_t i = 0; i < locations.size(); i++)
                if (locations[i] != i)
                    throw BuildError(m_Source, fmt::format("the vertex inputs are not at the locations 0 to {}", locations.size() - 1));
        }

        const CompiledStage& m_Stage;
        const std::string& m_Source;
        ShaderReflectionData& m_Data;
        spvc_context m_Context = nullptr;
        spvc_compiler m_Compiler = nullptr;
        spvc_resources m_Resources = nullptr;
    };
}

ShaderReflectionData ReflectProgram(const std::vector<CompiledStage>& stages, const std::string& source)
{
    ShaderReflectionData data;
    // The reflector is a temporary, so its context is freed before the next stage starts.
    for (const CompiledStage& stage : stages)
        StageReflector(stage, source, data).Reflect();

    for (ShaderDescriptorSet& set : data.ShaderDescriptorSets) {
        // The map has no fixed order, so the bindings are sorted to give the pairs the same order
        // on each build.
        std::vector<uint32_t> textures;
        for (const auto& [binding, texture] : set.SeparateTextures)
            textures.push_back(binding);
        std::sort(textures.begin(), textures.end());
        for (uint32_t binding : textures) {
            const std::string& name = set.SeparateTextures.at(binding).Name;
            // Pairs are matched by name within one set: texture Albedo goes with sampler
            // AlbedoSampler. A texture without such a sampler gets no pair.
            for (const auto& [samplerBinding, sampler] : set.SeparateSamplers)
                if (sampler.Name == name + "Sampler")
                    set.TextureSamplerPairs.push_back({ binding, samplerBinding, name });
        }
    }

    // The input declarations, as the runtime's shader completes them.
    DeclareShaderInputs(data);
    return data;
}

} // namespace Tovin::ShaderBuild
