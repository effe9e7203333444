#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Binding.h"
#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/StaticVector.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class Image2D;
class ImageView;
class Sampler;
class StorageBufferSet;
class Texture2D;
class TextureCube;
class UniformBufferSet;

// What an input holds now.
enum class InputResourceType : uint16_t {
    None = 0,
    UniformBuffer = 1,
    UniformBufferSet = 2,
    StorageBuffer = 3,
    StorageBufferSet = 4,
    Texture2D = 5,
    TextureCube = 6,
    Image2D = 7, // an Image2D or an ImageView
    Sampler = 8,
};

// The objects bound to one set and binding: one per array element, the declaration's Count of them.
struct DescriptorInput {
    InputResourceType Type = InputResourceType::None;
    bool IsStorage = false; // the shader writes it: images bind as UAVs
    uint8_t ViewFormat = 0; // format of sampled texture and image views; 0: the resource's own
    std::vector<Ref<RefCounted>> Resources;
};

struct DescriptorSetManagerSpecification {
    Ref<Tovin::Shader> Shader;
    std::string DebugName;
    uint32_t StartSet = 0;
    uint32_t EndSet = 3; // inclusive
    // False: after an update, inputs are not compared again until one is set.
    bool AlwaysCheckInputs = true;
};

// Binds engine objects to the named inputs of a range of a shader's descriptor sets and keeps one binding set
// per managed set and frame in flight. Before each use (InvalidateAndUpdate, render thread) it compares the GPU
// objects behind its inputs with those its binding sets were built from and rebuilds all of them on a change, so
// a recreated image or texture is followed without a rebind. Inputs are set on the main thread between frames;
// nothing is locked.
class DescriptorSetManager {
public:
    static constexpr uint32_t MaxFrames = 3;
    static constexpr uint32_t MaxSets = 8;
    static constexpr uint32_t MaxElements = 32;
    using InputMap = std::map<uint32_t, std::map<uint32_t, DescriptorInput>>;

    DescriptorSetManager() = default;
    explicit DescriptorSetManager(const DescriptorSetManagerSpecification& specification);
    // The source's specification and inputs, baked at once.
    DescriptorSetManager(const DescriptorSetManager& other);
    DescriptorSetManager& operator=(const DescriptorSetManager& other) = default;

    const ShaderInputDeclaration* GetInputDeclaration(const std::string& name) const;

    void SetInput(const std::string& name, const Ref<UniformBufferSet>& uniformBufferSet);
    void SetInput(const std::string& name, const Ref<StorageBufferSet>& storageBufferSet);
    // In set 0 the texture's own sampler is bound too where the shader pairs the binding with a sampler.
    void SetInput(const std::string& name, const Ref<Texture2D>& texture, uint32_t index = 0);
    void SetInput(const std::string& name, const Ref<TextureCube>& textureCube);
    void SetInput(const std::string& name, const Ref<Image2D>& image, uint32_t index = 0);
    void SetInput(const std::string& name, const Ref<ImageView>& imageView, uint32_t index = 0);
    void SetInput(const std::string& name, const Ref<Sampler>& sampler);
    void SetInputViewFormat(const std::string& name, uint8_t format);

    // Element 0 of the named input, or null.
    Ref<RefCounted> GetInput(const std::string& name) const;
    template <typename T>
    Ref<T> GetInput(const std::string& name) const { return GetInput(name).As<T>(); }

    bool Validate() const;
    void Bake();
    void InvalidateAndUpdate();

    // The frame's binding sets from set 0 on (frame 0's when only one frame exists); empty before the first bake.
    // The pointers stay valid until the next Bake.
    rhi::BindingSetVector GetBindingSets(uint32_t frameIndex) const;
    // Entry 0 of the frame's binding sets, or null.
    rhi::IBindingSet* GetBindingSet(uint32_t frameIndex) const;

    const DescriptorSetManagerSpecification& GetSpecification() const { return m_Specification; }
    const InputMap& GetInputResources() const { return m_InputResources; }

private:
    enum class UpdateState : uint32_t { Unchecked = 0, InputsChanged = 1, Clean = 2 };
    using Handles = std::vector<rhi::RefCountPtr<rhi::IResource>>;
    using FrameHandles = std::map<uint32_t, std::map<uint32_t, Handles>>;
    struct FrameSets {
        std::array<rhi::BindingSetHandle, MaxSets> Sets;
        uint32_t Count = 0;
    };

    // Each input beside the handles a frame's binding sets were built from: pointers into the input and record
    // maps, so the lists are rebuilt after anything that changes either, and a copy starts without them. An image
    // element is compared straight: its live descriptor record's texture (Live) with the handle recorded for it
    // (RecordedElement), either null when there is none. Any other input goes through HasChanged. A frame whose
    // last check found nothing changed keeps the resource generation it read then: while the generation stays
    // the same, no GPU object was re-made and the frame is not checked again.
    struct InputCheck {
        const DescriptorInput* Input = nullptr; // null for an image element
        const Handles* Recorded = nullptr;
        const rhi::TextureHandle* Live = nullptr;
        const rhi::RefCountPtr<rhi::IResource>* RecordedElement = nullptr;
    };
    struct InputChecks {
        std::array<std::vector<InputCheck>, MaxFrames> Frames;
        std::array<uint64_t, MaxFrames> CheckedGeneration {}; // 0: not checked since the lists were built
        bool Valid = false;
        InputChecks() = default;
        InputChecks(const InputChecks&) {}
        InputChecks& operator=(const InputChecks&)
        {
            Valid = false;
            return *this;
        }
    };

    void Init();
    // The input a setter writes, or null after the warning (unknown name, index out of range).
    DescriptorInput* FindInputForSet(const std::string& name, uint32_t index, bool textureMessage);
    // Stores element `index` of a found input as the given kind of resource.
    void StoreInput(const std::string& name, uint32_t index, InputResourceType type, Ref<RefCounted> resource);
    uint32_t ManagedSetCount() const;
    // Whether any input of the frame resolves to another GPU object than the one recorded.
    bool HasChanged(const DescriptorInput& input, const Handles& recorded, uint32_t frame) const;
    // The handles recorded for a set and binding in a frame; an empty list when none were.
    const Handles& RecordedHandles(uint32_t recordedFrame, uint32_t set, uint32_t binding) const;
    void BuildInputChecks();
    bool AnyInputChanged(uint32_t recordedFrame, uint32_t frame) const;
    void AppendItems(std::vector<rhi::BindingSetItem>& items, Handles& recorded, const DescriptorInput& input, uint32_t set,
                     uint32_t binding, uint32_t frame, const rhi::BindingLayoutDesc* layout);

    InputMap m_InputResources;
    InputMap m_InvalidatedInputResources;
    std::map<std::string, ShaderInputDeclaration> m_InputDeclarations;
    DescriptorSetManagerSpecification m_Specification;
    UpdateState m_UpdateState = UpdateState::Unchecked;
    std::unordered_map<uint32_t, uint32_t> m_SamplerBindingByTexture;
    rhi::StaticVector<FrameSets, MaxFrames> m_BindingSets;
    rhi::StaticVector<FrameHandles, MaxFrames> m_RecordedHandles;
    InputChecks m_InputChecks;
};

} // namespace Tovin
