/*
 * Keeps the resources that a shader's descriptor sets need, keyed by set and binding, and builds a
 * list of binding sets from them for each frame in flight. Init reads the shader's declarations
 * and fills in default textures and samplers, the SetInput overloads replace inputs by name, and
 * Bake validates them and creates the sets. While baking, AppendItems records which GPU object
 * went into each element. InvalidateAndUpdate later compares those records with what the inputs
 * resolve to now and bakes again on a difference, so it belongs before GetBindingSets in a frame.
 */
#include "Tovin/Renderer/DescriptorSetManager.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ResourceGeneration.h"
#include "Tovin/Renderer/StorageBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/UniformBuffer.h"
#include "Tovin/Renderer/UniformBufferSet.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin {

namespace {
    // Null for a null shader or one that is not a VulkanShader. ManagedSetCount turns that into 0,
    // which keeps the loops over sets from reaching through the null pointer.
    const std::vector<ShaderDescriptorSet>* DescriptorSetsOf(const Ref<Shader>& shader)
    {
        const VulkanShader* vulkanShader = dynamic_cast<const VulkanShader*>(shader.Raw());
        return vulkanShader ? &vulkanShader->GetShaderDescriptorSets() : nullptr;
    }

    // Validate skips a set for which this is false, as it has no inputs to look for.
    bool DeclaresResources(const ShaderDescriptorSet& set)
    {
        return !set.UniformBuffers.empty() || !set.StorageBuffers.empty() || !set.ImageSamplers.empty() ||
               !set.StorageImages.empty() || !set.SeparateTextures.empty() || !set.SeparateSamplers.empty();
    }

    // Inputs are addressed by the last part of a dotted name: "u_Block.u_Map" is found as "u_Map",
    // and a name without a dot as it stands.
    std::string ShortName(const std::string& name)
    {
        const size_t dot = name.find_last_of('.');
        return dot == std::string::npos ? name : name.substr(dot + 1);
    }

    // Capped because the check lists are kept for MaxFrames frames at most.
    uint32_t FramesInFlight() { return std::min(Renderer::GetConfig().FramesInFlight, DescriptorSetManager::MaxFrames); }

    // The GPU object element `element` of the input stands for in `frame`; null while it has none.
    rhi::IResource* Resolve(const DescriptorInput& input, uint32_t element, uint32_t frame)
    {
        // An index past the end and an empty element count the same: nothing to bind yet.
        if (element >= input.Resources.size() || !input.Resources[element])
            return nullptr;
        // The casts below are unchecked. Type must name the class that is really stored, which is
        // why the setters write Type and resource together.
        RefCounted* object = input.Resources[element].Raw();
        switch (input.Type) {
            case InputResourceType::UniformBuffer: return static_cast<UniformBuffer*>(object)->GetHandle();
            // A buffer set has a buffer for each frame, so one input can resolve to different
            // objects in different frames. This is why binding sets are baked per frame.
            case InputResourceType::UniformBufferSet: {
                Ref<UniformBuffer> buffer = static_cast<UniformBufferSet*>(object)->GetAtFrame(frame);
                return buffer ? buffer->GetHandle() : nullptr;
            }
            case InputResourceType::StorageBuffer: return static_cast<StorageBuffer*>(object)->GetHandle();
            case InputResourceType::StorageBufferSet: {
                Ref<StorageBuffer> buffer = static_cast<StorageBufferSet*>(object)->GetAtFrame(frame);
                return buffer ? buffer->GetHandle() : nullptr;
            }
            case InputResourceType::Texture2D: return static_cast<Texture2D*>(object)->GetTextureHandle().Get();
            case InputResourceType::TextureCube: return static_cast<TextureCube*>(object)->GetTextureHandle().Get();
            // Images and image views both arrive as Image2D and are read through their common
            // base. The result stays null until there is descriptor info with a texture.
            case InputResourceType::Image2D: {
                const ImageDescriptorInfo* info = static_cast<RendererResource*>(object)->GetDescriptorInfo();
                return info ? info->Texture.Get() : nullptr;
            }
            case InputResourceType::Sampler: return static_cast<Sampler*>(object)->GetHandle().Get();
            case InputResourceType::None: break;
        }
        return nullptr;
    }

    // Meant for elements that Resolve has already answered for: neither the index nor the resource
    // is checked here.
    const ImageDescriptorInfo* DescriptorInfo(const DescriptorInput& input, uint32_t element)
    {
        return static_cast<RendererResource*>(input.Resources[element].Raw())->GetDescriptorInfo();
    }

    // None without a layout or a matching slot. Push constants are passed over, so they cannot
    // stand in for a resource with the same slot number.
    rhi::ResourceType LayoutTypeOf(const rhi::BindingLayoutDesc* layout, uint32_t slot)
    {
        if (layout)
            for (const rhi::BindingLayoutItem& item : layout->bindings)
                if (item.slot == slot && item.type != rhi::ResourceType::PushConstants)
                    return item.type;
        return rhi::ResourceType::None;
    }

    // Volatile constant buffers take their own kind of binding item; the buffer's description
    // decides which kind AppendItems makes.
    bool IsVolatile(rhi::IResource* buffer)
    {
        return static_cast<rhi::IBuffer*>(buffer)->getDesc().isVolatile;
    }
}

DescriptorSetManager::DescriptorSetManager(const DescriptorSetManagerSpecification& specification)
    : m_Specification(specification)
{
    Init();
}

// The resources are shared with other, the binding sets are not. Init runs first to read the
// declarations and size the records; its default inputs are then replaced by those of other. The
// check lists hold pointers into a manager's own maps, so they are built afresh and not copied.
DescriptorSetManager::DescriptorSetManager(const DescriptorSetManager& other) : m_Specification(other.m_Specification)
{
    Init();
    m_InputResources = other.m_InputResources;
    Bake();
}

// A shader with more sets than MaxSets is managed up to that limit.
uint32_t DescriptorSetManager::ManagedSetCount() const
{
    const std::vector<ShaderDescriptorSet>* sets = DescriptorSetsOf(m_Specification.Shader);
    return sets ? std::min<uint32_t>(uint32_t(sets->size()), MaxSets) : 0;
}

void DescriptorSetManager::Init()
{
    m_InputChecks.Valid = false;
    m_RecordedHandles.clear();
    m_RecordedHandles.resize(FramesInFlight());
    const std::vector<ShaderDescriptorSet>* sets = DescriptorSetsOf(m_Specification.Shader);
    const uint32_t setCount = ManagedSetCount();
    // EndSet is inclusive, but the shader's own set count also ends the loop: StartSet 1 and
    // EndSet 3 on a shader with two sets visit set 1 alone.
    for (uint32_t set = m_Specification.StartSet; set <= m_Specification.EndSet && set < setCount; set++) {
        for (const auto& [name, declaration] : (*sets)[set].InputDeclarations) {
            m_InputDeclarations[ShortName(name)] = declaration;
            // Larger arrays are cut to MaxElements, and FindInputForSet then rejects the indices
            // from there on.
            const uint32_t count = std::min(declaration.Count, MaxElements);
            DescriptorInput& input = m_InputResources[set][declaration.Binding];
            input.Resources.resize(count);
            // Stays null for buffers and storage images, which have no default: a buffer that
            // nobody sets makes Validate fail, whereas a sampled texture starts out with a
            // built-in one.
            Ref<RefCounted> fill;
            switch (declaration.Type) {
                case ShaderInputType::UniformBuffer: input.Type = InputResourceType::UniformBuffer; break;
                case ShaderInputType::StorageBuffer:
                    input.Type = InputResourceType::StorageBuffer;
                    input.IsStorage = true;
                    break;
                case ShaderInputType::Sampler:
                    input.Type = InputResourceType::Sampler;
                    // Without a device (tools reading materials) there is no sampler to make.
                    if (Renderer::GetDevice())
                        fill = Renderer::GetLinearSampler();
                    break;
                case ShaderInputType::TextureDim2:
                    input.Type = InputResourceType::Texture2D;
                    fill = Renderer::GetWhiteTexture();
                    break;
                case ShaderInputType::TextureDim3:
                    input.Type = InputResourceType::TextureCube;
                    fill = Renderer::GetBlackCubeTexture();
                    break;
                case ShaderInputType::StorageImageDim1: input.IsStorage = true; break;
                case ShaderInputType::StorageImageDim2:
                    input.Type = InputResourceType::Image2D;
                    input.IsStorage = true;
                    break;
                case ShaderInputType::StorageImageDim3:
                    input.Type = InputResourceType::TextureCube;
                    input.IsStorage = true;
                    break;
                default: input.Type = InputResourceType::None; break;
            }
            if (fill)
                for (Ref<RefCounted>& element : input.Resources)
                    element = fill;
            // Null records of matching size: an object that an input gets later differs from them
            // and so leads to a bake.
            for (FrameHandles& frame : m_RecordedHandles)
                frame[set][declaration.Binding].resize(count);
        }
    }
    // Remembers which sampler binding goes with which texture binding, so that SetInput for a
    // Texture2D can supply the texture's own sampler.
    for (uint32_t set = m_Specification.StartSet; set <= m_Specification.EndSet && set < setCount; set++)
        for (const TextureSamplerPair& pair : (*sets)[set].TextureSamplerPairs)
            m_SamplerBindingByTexture[pair.TextureBinding] = pair.SamplerBinding;
}

// Points into the map that Init fills. An unknown name gives null without a log line; the callers
// decide whether to warn.
const ShaderInputDeclaration* DescriptorSetManager::GetInputDeclaration(const std::string& name) const
{
    auto it = m_InputDeclarations.find(name);
    return it != m_InputDeclarations.end() ? &it->second : nullptr;
}

// Turns a name and an element index into a writable slot. Null means that nothing may be stored
// and that a warning has been logged. textureMessage changes the wording for an unknown name and
// nothing else.
DescriptorInput* DescriptorSetManager::FindInputForSet(const std::string& name, uint32_t index, bool textureMessage)
{
    const ShaderInputDeclaration* declaration = GetInputDeclaration(name);
    if (!declaration) {
        if (textureMessage)
            TV_CORE_WARN_TAG("Renderer", "[DescriptorSetManager ({})] Input {} not found", m_Specification.DebugName, name);
        else
            TV_CORE_WARN_TAG("Renderer", "[MaterialPass ({})] Input {} not found", m_Specification.DebugName, name);
        return nullptr;
    }
    DescriptorInput& input = m_InputResources[declaration->Set][declaration->Binding];
    if (index >= input.Resources.size()) {
        TV_CORE_WARN_TAG("Renderer", "[MaterialPass ({})] Input {} index {} out of range ({})", m_Specification.DebugName,
                         name, index, input.Resources.size());
        return nullptr;
    }
    return &input;
}

// Type covers the whole input, so storing one element of an array also sets how its other elements
// are read. A null resource is accepted and empties the element.
void DescriptorSetManager::StoreInput(const std::string& name, uint32_t index, InputResourceType type, Ref<RefCounted> resource)
{
    if (DescriptorInput* input = FindInputForSet(name, index, false)) {
        input->Type = type;
        input->Resources[index] = std::move(resource);
        // Both marks are needed: the state lets InvalidateAndUpdate past its first test, and the
        // check lists may still point into the replaced resource.
        m_UpdateState = UpdateState::InputsChanged;
        m_InputChecks.Valid = false;
    }
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<UniformBufferSet>& uniformBufferSet)
{
    StoreInput(name, 0, InputResourceType::UniformBufferSet, uniformBufferSet);
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<StorageBufferSet>& storageBufferSet)
{
    StoreInput(name, 0, InputResourceType::StorageBufferSet, storageBufferSet);
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<Texture2D>& texture, uint32_t index)
{
    DescriptorInput* input = FindInputForSet(name, index, true);
    if (!input)
        return;
    input->Type = InputResourceType::Texture2D;
    input->Resources[index] = texture;
    // Not null here, as FindInputForSet has just found the same name.
    const ShaderInputDeclaration& declaration = *GetInputDeclaration(name);
    auto pair = m_SamplerBindingByTexture.find(declaration.Binding);
    // Brings the texture's sampler along when the shader pairs the two: with texture binding 3
    // paired to sampler binding 4, the sampler lands in set 0, binding 4, in place of what was
    // there. For a texture array the element set last decides. A null texture, or one without a
    // sampler, leaves the sampler binding alone.
    if (declaration.Set == 0 && pair != m_SamplerBindingByTexture.end() && texture && texture->GetSampler()) {
        DescriptorInput& sampler = m_InputResources[0][pair->second];
        sampler.Type = InputResourceType::Sampler;
        if (sampler.Resources.empty())
            sampler.Resources.resize(1);
        sampler.Resources[0] = texture->GetSampler();
        // A binding the shader does not declare still needs its per-frame records.
        for (FrameHandles& frame : m_RecordedHandles)
            if (frame[0][pair->second].empty())
                frame[0][pair->second].resize(1);
        TV_CORE_TRACE_TAG("Renderer", "[{}] Auto-bound sampler at binding {} for texture {}", m_Specification.DebugName,
                          pair->second, name);
    }
    m_UpdateState = UpdateState::InputsChanged;
    m_InputChecks.Valid = false;
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<TextureCube>& textureCube)
{
    StoreInput(name, 0, InputResourceType::TextureCube, textureCube);
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<Image2D>& image, uint32_t index)
{
    StoreInput(name, index, InputResourceType::Image2D, image);
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<ImageView>& imageView, uint32_t index)
{
    StoreInput(name, index, InputResourceType::Image2D, imageView);
}

void DescriptorSetManager::SetInput(const std::string& name, const Ref<Sampler>& sampler)
{
    StoreInput(name, 0, InputResourceType::Sampler, sampler);
}

// The number becomes an rhi::Format when AppendItems builds a sampled view of a Texture2D or
// Image2D; storage views and cubes do not use it. An unknown name is passed over without a
// warning, unlike in SetInput.
void DescriptorSetManager::SetInputViewFormat(const std::string& name, uint8_t format)
{
    const ShaderInputDeclaration* declaration = GetInputDeclaration(name);
    if (!declaration)
        return;
    m_InputResources[declaration->Set][declaration->Binding].ViewFormat = format;
    m_UpdateState = UpdateState::InputsChanged;
    m_InputChecks.Valid = false;
}

// Gives element 0, also for an array. Null for an unknown name and for an input with nothing set.
Ref<RefCounted> DescriptorSetManager::GetInput(const std::string& name) const
{
    const ShaderInputDeclaration* declaration = GetInputDeclaration(name);
    if (!declaration)
        return nullptr;
    auto set = m_InputResources.find(declaration->Set);
    if (set == m_InputResources.end())
        return nullptr;
    auto input = set->second.find(declaration->Binding);
    if (input == set->second.end() || input->second.Resources.empty())
        return nullptr;
    return input->second.Resources[0];
}

// Holds each declared input against the type the shader asks for and stops at the first failure,
// so the log names one problem at a time.
bool DescriptorSetManager::Validate() const
{
    const std::vector<ShaderDescriptorSet>* sets = DescriptorSetsOf(m_Specification.Shader);
    const uint32_t setCount = ManagedSetCount();
    const std::string& debugName = m_Specification.DebugName;
    for (uint32_t set = m_Specification.StartSet; set <= m_Specification.EndSet && set < setCount; set++) {
        if (!DeclaresResources((*sets)[set]))
            continue;
        auto inputs = m_InputResources.find(set);
        if (inputs == m_InputResources.end()) {
            TV_CORE_ERROR_TAG("Renderer", "[MaterialPass ({})] No input resources for Set {}", debugName, set);
            return false;
        }
        for (const auto& [name, declaration] : (*sets)[set].InputDeclarations) {
            auto found = inputs->second.find(declaration.Binding);
            if (found == inputs->second.end()) {
                TV_CORE_ERROR_TAG("Renderer", "[MaterialPass ({})] No input resource for {}.{}", debugName, set, declaration.Binding);
                TV_CORE_ERROR_TAG("Renderer", "[MaterialPass ({})] Required resource is {} ({})", debugName, declaration.Name,
                                  uint32_t(declaration.Type));
                return false;
            }
            const DescriptorInput& input = found->second;
            // accepted says that the input's type suits the declaration, mustBeSet that an empty
            // element 0 is an error as well. A TextureDim2 given as Image2D has accepted true and
            // mustBeSet false, so it passes with no image yet and AppendItems puts it off.
            bool mustBeSet = false;
            bool accepted = false;
            switch (declaration.Type) {
                case ShaderInputType::UniformBuffer:
                    accepted = mustBeSet = input.Type == InputResourceType::UniformBuffer || input.Type == InputResourceType::UniformBufferSet;
                    break;
                case ShaderInputType::StorageBuffer:
                    accepted = mustBeSet = input.Type == InputResourceType::StorageBuffer || input.Type == InputResourceType::StorageBufferSet;
                    break;
                case ShaderInputType::Sampler: accepted = mustBeSet = input.Type == InputResourceType::Sampler; break;
                case ShaderInputType::TextureDim2:
                    mustBeSet = input.Type == InputResourceType::Texture2D;
                    accepted = mustBeSet || input.Type == InputResourceType::Image2D;
                    break;
                case ShaderInputType::TextureDim3: accepted = mustBeSet = input.Type == InputResourceType::TextureCube; break;
                case ShaderInputType::StorageImageDim2: accepted = input.Type == InputResourceType::Image2D; break;
                case ShaderInputType::StorageImageDim3:
                    mustBeSet = input.Type == InputResourceType::TextureCube;
                    accepted = mustBeSet || input.Type == InputResourceType::Image2D;
                    break;
                default: break;
            }
            if (!accepted) {
                TV_CORE_ERROR_TAG("Renderer", "[MaterialPass ({})] Required resource is wrong type! {} but needs {}", debugName,
                                  uint32_t(input.Type), uint32_t(declaration.Type));
                return false;
            }
            // Later elements of an array are not looked at here.
            if (mustBeSet && (input.Resources.empty() || !input.Resources[0])) {
                TV_CORE_ERROR_TAG("Renderer", "[MaterialPass ({})] Resource is null! {} ({}.{})", debugName, declaration.Name, set,
                                  declaration.Binding);
                return false;
            }
        }
    }
    return true;
}

// Adds the binding items of one input for one frame and notes in recorded the GPU object behind
// each. The two must stay in step, since HasChanged judges the baked set by these records.
void DescriptorSetManager::AppendItems(std::vector<rhi::BindingSetItem>& items, Handles& recorded, const DescriptorInput& input,
                                       uint32_t set, uint32_t binding, uint32_t frame, const rhi::BindingLayoutDesc* layout)
{
    const uint32_t count = uint32_t(input.Resources.size());
    recorded.resize(count);
    // While a copy of the input sits in this map, InvalidateAndUpdate cannot take its generation
    // shortcut and goes on to bake even if no handle differs.
    auto defer = [&] { m_InvalidatedInputResources[set][binding] = input; };
    const rhi::Format viewFormat = rhi::Format(input.ViewFormat);
    for (uint32_t element = 0; element < count; element++) {
        rhi::IResource* resource = Resolve(input, element, frame);
        if (!resource) {
            // Not there yet: a later comparison picks it up once it exists. Images stop at the first gap.
            if (input.Type != InputResourceType::None)
                defer();
            // With elements {A, empty, C} a Texture2D input binds 0 and 2, while an Image2D input
            // binds 0 alone. An empty element 0 ends the input for either.
            if (input.Type == InputResourceType::Image2D || element == 0)
                return;
            continue;
        }
        rhi::BindingSetItem item;
        switch (input.Type) {
            case InputResourceType::UniformBuffer:
            case InputResourceType::UniformBufferSet:
                item = IsVolatile(resource) ? rhi::BindingSetItem::VolatileConstantBuffer(binding, static_cast<rhi::IBuffer*>(resource))
                                            : rhi::BindingSetItem::ConstantBuffer(binding, static_cast<rhi::IBuffer*>(resource));
                break;
            case InputResourceType::StorageBuffer:
            case InputResourceType::StorageBufferSet:
                // The shader's layout tells whether the storage buffer is bound for reading (SRV)
                // or for writing (UAV); without a matching slot it goes in as UAV.
                item = LayoutTypeOf(layout, binding) == rhi::ResourceType::RawBuffer_SRV
                           ? rhi::BindingSetItem::RawBuffer_SRV(binding, static_cast<rhi::IBuffer*>(resource))
                           : rhi::BindingSetItem::RawBuffer_UAV(binding, static_cast<rhi::IBuffer*>(resource));
                break;
            case InputResourceType::Texture2D:
                item = rhi::BindingSetItem::Texture_SRV(binding, static_cast<rhi::ITexture*>(resource), viewFormat);
                break;
            case InputResourceType::TextureCube: {
                // A storage cube is bound with a single mip level, the first; a sampled cube
                // covers its whole range of subresources.
                const ImageDescriptorInfo* info = DescriptorInfo(input, element);
                rhi::ITexture* texture = static_cast<rhi::ITexture*>(resource);
                item = input.IsStorage ? rhi::BindingSetItem::Texture_UAV(binding, texture, rhi::Format::UNKNOWN,
                                                                          { 0, 1, 0, rhi::AllSubresources }, info->Dimension)
                                       : rhi::BindingSetItem::Texture_SRV(binding, texture, rhi::Format::UNKNOWN,
                                                                          rhi::AllSubresourceSet, info->Dimension);
                break;
            }
            case InputResourceType::Image2D: {
                // The info carries the subresources to bind, so a view of part of an image binds
                // just that part.
                const ImageDescriptorInfo* info = DescriptorInfo(input, element);
                rhi::ITexture* texture = static_cast<rhi::ITexture*>(resource);
                item = input.IsStorage ? rhi::BindingSetItem::Texture_UAV(binding, texture, rhi::Format::UNKNOWN, info->Subresources,
                                                                          info->Dimension)
                                       : rhi::BindingSetItem::Texture_SRV(binding, texture, viewFormat, info->Subresources,
                                                                          info->Dimension);
                break;
            }
            case InputResourceType::Sampler:
                item = rhi::BindingSetItem::Sampler(binding, static_cast<rhi::ISampler*>(resource));
                break;
            case InputResourceType::None: return;
        }
        // The element number places the item, not the count of items so far, which keeps positions
        // right when an earlier element was skipped.
        item.arrayElement = element;
        items.push_back(item);
        recorded[element] = resource;
        // Only arrays of textures and images bind more than element 0.
        if (input.Type != InputResourceType::Texture2D && input.Type != InputResourceType::Image2D)
            return;
    }
}

void DescriptorSetManager::Bake()
{
    // Without a running renderer (tools reading materials) there is nothing to build: no device, or none of the
    // built-in textures that fill unset inputs.
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device || !Renderer::IsInitialized())
        return;
    // A failure returns before anything is cleared, so the sets of an earlier bake stay available.
    if (!Validate()) {
        TV_CORE_ERROR_TAG("Renderer", "[MaterialPass] Bake - Validate failed! {}", m_Specification.DebugName);
        return;
    }
    // The bake can resize the record vectors that the check lists point into, so the lists must be
    // rebuilt before their next use.
    m_InputChecks.Valid = false;
    const VulkanShader* shader = dynamic_cast<const VulkanShader*>(m_Specification.Shader.Raw());
    const uint32_t frames = FramesInFlight();
    m_BindingSets.clear();
    m_BindingSets.resize(frames);
    for (FrameSets& frame : m_BindingSets)
        frame = FrameSets {};
    // Elements that this bake skips must read as unbound. A handle left from an earlier bake would
    // make HasChanged take them for up to date.
    for (FrameHandles& frame : m_RecordedHandles)
        for (auto& [set, bindings] : frame)
            for (auto& [binding, handles] : bindings)
                for (auto& handle : handles)
                    handle = nullptr;

    // Null when the shader has no layout for the set, in which case no binding set is created for
    // it.
    auto layoutOf = [&](uint32_t set) -> rhi::IBindingLayout* {
        return shader && set < shader->GetBindingLayouts().size() ? shader->GetBindingLayouts()[set].Get() : nullptr;
    };
    std::vector<rhi::BindingSetItem> items;
    for (const auto& [set, bindings] : m_InputResources) {
        if (set >= MaxSets)
            continue;
        rhi::IBindingLayout* layout = layoutOf(set);
        for (uint32_t f = 0; f < frames; f++) {
            FrameSets& frameSets = m_BindingSets[f];
            // The highest set number plus one: inputs in sets 1 and 3 alone give 4, and this loop
            // leaves slots 0 and 2 null.
            frameSets.Count = std::max(frameSets.Count, set + 1);
            items.clear();
            for (const auto& [binding, input] : bindings)
                AppendItems(items, m_RecordedHandles[f][set][binding], input, set, binding, f, layout ? &layout->getDesc() : nullptr);
            // A set whose inputs are all still missing yields no items and stays null.
            if (!items.empty() && layout) {
                rhi::BindingSetDesc desc;
                desc.bindings = items;
                frameSets.Sets[set] = device->createBindingSet(desc, layout);
            }
        }
    }
    // A pass always offers a whole list from set 0 on; draws put their material's set there.
    for (FrameSets& frame : m_BindingSets)
        if (frame.Count > 0 && !frame.Sets[0])
            if (rhi::IBindingLayout* layout = layoutOf(0))
                frame.Sets[0] = device->createBindingSet(rhi::BindingSetDesc {}, layout);
}

// Compares what each element resolves to now with the object the last bake recorded. Kinds other
// than Texture2D and Image2D look at element 0 alone, matching what AppendItems binds.
bool DescriptorSetManager::HasChanged(const DescriptorInput& input, const Handles& recorded, uint32_t frame) const
{
    const uint32_t count = input.Type == InputResourceType::Texture2D || input.Type == InputResourceType::Image2D
                               ? uint32_t(input.Resources.size())
                               : std::min<uint32_t>(1, uint32_t(input.Resources.size()));
    for (uint32_t element = 0; element < count; element++) {
        // A texture input is expected to have each element filled, as Init does with the white
        // texture. An image input may have gaps, which compare as null.
        if (input.Type == InputResourceType::Texture2D)
            TV_CORE_VERIFY(input.Resources[element], "[DescriptorSetManager ({})] a texture input has an empty element {}",
                           m_Specification.DebugName, element);
        rhi::IResource* current = Resolve(input, element, frame);
        // An element without a record counts as null, so it is a change as soon as it resolves to
        // something.
        rhi::IResource* before = element < recorded.size() ? recorded[element].Get() : nullptr;
        if (current != before)
            return true;
    }
    return false;
}

// Gives a shared empty list when there are no records for the set or binding, so callers can take
// the address without a null test. recordedFrame must be below the number of recorded frames,
// unless there are none.
const DescriptorSetManager::Handles& DescriptorSetManager::RecordedHandles(uint32_t recordedFrame, uint32_t set, uint32_t binding) const
{
    static const Handles s_None;
    if (m_RecordedHandles.empty())
        return s_None;
    const FrameHandles& frameHandles = m_RecordedHandles[recordedFrame];
    if (auto s = frameHandles.find(set); s != frameHandles.end())
        if (auto b = s->second.find(binding); b != s->second.end())
            return b->second;
    return s_None;
}

// Flattens the nested maps into one list per frame for AnyInputChanged to walk. The entries point
// into m_InputResources, the records and the image descriptor infos, so they hold only until an
// input is set or a bake runs; both clear Valid.
void DescriptorSetManager::BuildInputChecks()
{
    // At least one list, because InvalidateAndUpdate falls back to index 0 when there are no
    // records.
    const uint32_t frames = std::max<uint32_t>(1, uint32_t(m_RecordedHandles.size()));
    // Generations noted against the old lists say nothing about the new ones.
    m_InputChecks.CheckedGeneration.fill(0);
    for (uint32_t f = 0; f < MaxFrames; f++) {
        std::vector<InputCheck>& checks = m_InputChecks.Frames[f];
        checks.clear();
        if (f >= frames)
            continue;
        for (const auto& [set, bindings] : m_InputResources)
            for (const auto& [binding, input] : bindings) {
                const Handles* recorded = &RecordedHandles(f, set, binding);
                // Other kinds keep a pointer to the input and are compared through HasChanged.
                // Images get an entry for each element, with direct pointers to the live and the
                // recorded handle.
                if (input.Type != InputResourceType::Image2D) {
                    checks.push_back({ &input, recorded });
                    continue;
                }
                for (uint32_t element = 0; element < input.Resources.size(); element++) {
                    const RefCounted* object = input.Resources[element].Raw();
                    const ImageDescriptorInfo* info = object ? static_cast<const RendererResource*>(object)->GetDescriptorInfo() : nullptr;
                    // Points at the handle inside the info instead of copying it, so a texture
                    // replaced there is seen without rebuilding the list.
                    checks.push_back({ nullptr, recorded, info ? &info->Texture : nullptr,
                                       element < recorded->size() ? &(*recorded)[element] : nullptr });
                }
            }
    }
    m_InputChecks.Valid = true;
}

// recordedFrame picks the lists and records, frame the buffers that per-frame sets resolve to. The
// two differ when the frame index lies beyond the recorded frames.
bool DescriptorSetManager::AnyInputChanged(uint32_t recordedFrame, uint32_t frame) const
{
    for (const InputCheck& check : m_InputChecks.Frames[recordedFrame]) {
        if (check.Input) {
            if (HasChanged(*check.Input, *check.Recorded, frame))
                return true;
            continue;
        }
        // A missing pointer reads as null on either side, so an image that had no object and still
        // has none counts as unchanged.
        rhi::IResource* current = check.Live ? check.Live->Get() : nullptr;
        rhi::IResource* before = check.RecordedElement ? check.RecordedElement->Get() : nullptr;
        if (current != before)
            return true;
    }
    return false;
}

void DescriptorSetManager::InvalidateAndUpdate()
{
    if (m_UpdateState == UpdateState::Clean)
        return;
    const uint32_t frame = Renderer::RT_GetCurrentFrameIndex();
    // Read before the check, so that a re-creation during it is looked at again next time.
    const uint64_t generation = ResourceGeneration::Get();
    // Most calls come after no GPU object was re-made and find nothing deferred by the last bake: one compare.
    // After a re-creation, one pass over the flat lists; the maps only once something did change.
    if (m_InputChecks.Valid && frame < MaxFrames && m_InputChecks.CheckedGeneration[frame] == generation &&
        m_InvalidatedInputResources.empty()) {
        // With AlwaysCheckInputs the state stays as it is, so later calls go on looking for
        // re-created objects. Without it they return at the top until a setter marks the inputs
        // changed.
        if (!m_Specification.AlwaysCheckInputs)
            m_UpdateState = UpdateState::Clean;
        return;
    }
    // Clamped to the last record: frame 2 with two recorded frames uses index 1.
    const uint32_t recordedFrame = m_RecordedHandles.empty() ? 0 : std::min<uint32_t>(frame, uint32_t(m_RecordedHandles.size()) - 1);
    if (!m_InputChecks.Valid)
        BuildInputChecks();
    if (!m_InvalidatedInputResources.empty() || AnyInputChanged(recordedFrame, frame)) {
        // Collects the inputs that differ. Bake works from m_InputResources and not from this map,
        // so it rebuilds the sets of all frames and not just the changed ones.
        for (const auto& [set, bindings] : m_InputResources)
            for (const auto& [binding, input] : bindings)
                if (HasChanged(input, RecordedHandles(recordedFrame, set, binding), frame))
                    m_InvalidatedInputResources[set][binding] = input;
        TV_CORE_INFO_TAG("Renderer", "DescriptorSetManager::InvalidateAndUpdate ({}) - updating {} descriptors (frameIndex={})",
                         m_Specification.DebugName, m_InvalidatedInputResources.size(), frame);
        Bake();
        m_InvalidatedInputResources.clear();
    } else if (frame < MaxFrames) {
        // Noted per frame, because a per-frame buffer set can match its record in one frame and
        // differ in another. After a bake there is nothing to note, since the check lists are no
        // longer valid.
        m_InputChecks.CheckedGeneration[frame] = generation;
    }
    if (!m_Specification.AlwaysCheckInputs)
        m_UpdateState = UpdateState::Clean;
}

// The position in the result is the set number, with null for a set that was not built. The list
// reflects the last bake, so fetch it again after InvalidateAndUpdate. Empty before the first
// bake.
rhi::BindingSetVector DescriptorSetManager::GetBindingSets(uint32_t frameIndex) const
{
    rhi::BindingSetVector result;
    if (m_BindingSets.empty())
        return result;
    // An index past the end takes the last list: 5 with three lists reads list 2.
    const FrameSets& frame = m_BindingSets[m_BindingSets.size() == 1 ? 0 : std::min<size_t>(frameIndex, m_BindingSets.size() - 1)];
    for (uint32_t set = 0; set < frame.Count; set++)
        result.push_back(frame.Sets[set].Get());
    return result;
}

// Set 0 alone, chosen by the same frame rule as GetBindingSets; null before the first bake or when
// the frame has no sets.
rhi::IBindingSet* DescriptorSetManager::GetBindingSet(uint32_t frameIndex) const
{
    if (m_BindingSets.empty())
        return nullptr;
    const FrameSets& frame = m_BindingSets[m_BindingSets.size() == 1 ? 0 : std::min<size_t>(frameIndex, m_BindingSets.size() - 1)];
    return frame.Count > 0 ? frame.Sets[0].Get() : nullptr;
}

} // namespace Tovin
