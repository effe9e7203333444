/*
 * Derives the by-name input declarations of each descriptor set from its by-binding resource maps.
 * DeclareShaderInputs visits the sets in order and passes every buffer, image and sampler through
 * a SetDeclarations helper bound to that set. Declarations already present are updated in place,
 * and those whose name matches no resource are left as they are. When one name occurs in several
 * maps, the map visited last decides the result.
 */
#include "Tovin/Renderer/ShaderPackFormat/ShaderReflectionData.h"

namespace Tovin {

namespace {
    // A dimension outside 1 to 3 keeps the type passed in: 2 gives TextureDim2, while 7 gives back
    // current.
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

    // The input declarations of one set.
    class SetDeclarations {
    public:
        // Holds a reference to the set, so the vector of sets must not be resized while this
        // object is in use.
        SetDeclarations(ShaderDescriptorSet& set, uint32_t setIndex) : m_Set(set), m_SetIndex(setIndex) {}

        // Found or inserted under the resource's name; the type is only written when one is given.
        void Declare(const std::string& name, ShaderInputType type, uint32_t binding, uint32_t count)
        {
            ShaderInputDeclaration& declaration = m_Set.InputDeclarations[name];
            // Assigned on every call; a caller keeps an earlier type by passing in what Current
            // returned.
            declaration.Type = type;
            declaration.Set = m_SetIndex;
            declaration.Binding = binding;
            declaration.Count = count;
            declaration.Name = name;
        }

        // Looks up with find, so asking about an unknown name adds no entry and yields None.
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

void DeclareShaderInputs(ShaderReflectionData& data)
{
    // The position in the vector becomes the Set number of each declaration.
    for (uint32_t i = 0; i < data.ShaderDescriptorSets.size(); i++) {
        ShaderDescriptorSet& set = data.ShaderDescriptorSets[i];
        SetDeclarations inputs(set, i);
        // Buffers are declared with a count of 1; images and samplers below pass on their
        // ArraySize.
        for (const auto& [binding, buffer] : set.UniformBuffers)
            inputs.Declare(buffer.Name, ShaderInputType::UniformBuffer, binding, 1);
        for (const auto& [binding, buffer] : set.StorageBuffers)
            inputs.Declare(buffer.Name, ShaderInputType::StorageBuffer, binding, 1);
        for (const auto* images : { &set.ImageSamplers, &set.SeparateTextures })
            for (const auto& [binding, image] : *images)
                inputs.Declare(image.Name, TextureInputType(image.Dimension, inputs.Current(image.Name)), binding, image.ArraySize);
        for (const auto& [binding, sampler] : set.SeparateSamplers) {
            // Dimension 0 gives Sampler whatever type the name had before. Any other value is
            // treated as a texture's, so 3 gives TextureDim3.
            const ShaderInputType type = sampler.Dimension == 0 ? ShaderInputType::Sampler
                                                                : TextureInputType(sampler.Dimension, inputs.Current(sampler.Name));
            inputs.Declare(sampler.Name, type, binding, sampler.ArraySize);
        }
        for (const auto& [binding, image] : set.StorageImages)
            inputs.Declare(image.Name, StorageImageInputType(image.Dimension, inputs.Current(image.Name)), binding, image.ArraySize);
    }
}

} // namespace Tovin
