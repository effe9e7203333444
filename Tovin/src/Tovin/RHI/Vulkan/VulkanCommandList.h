#pragma once

#include <unordered_map>

#include "Tovin/RHI/Vulkan/VulkanDeviceImpl.h"

namespace rhi::vulkan {

// The states a list leaves its resources in. They become the resources' tracked states when the list is
// submitted, never before: a list refused or dropped leaves the states the GPU will see untouched.
struct EndStates {
    std::vector<std::pair<RefCountPtr<Texture>, std::vector<ResourceStates>>> textures;
    std::vector<std::pair<RefCountPtr<Buffer>, ResourceStates>> buffers;

    // Under the queue lock, in submission order.
    void Commit();
};

// What a closed list hands to its submission.
struct Recording {
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    std::vector<RefCountPtr<IResource>> references;
    std::vector<UploadChunk> chunks;
    EndStates states;
};

class CommandList final : public ICommandList {
public:
    CommandList(Device* device, const CommandListParameters& params);
    ~CommandList() override;

    Object getNativeObject(ObjectType type) override;
    void open() override;
    void close() override;
    bool isOpen() const override { return m_Open; }
    void beginMarker(const char* name) override;
    void endMarker() override;
    void setGraphicsState(const GraphicsState& state) override;
    void setComputeState(const ComputeState& state) override;
    void setPushConstants(const void* data, size_t byteSize) override;
    void drawIndexed(const DrawArguments& args) override;
    void dispatch(uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void clearTextureFloat(ITexture* texture, TextureSubresourceSet subresources, const Color& color) override;
    void clearDepthStencilTexture(ITexture* texture, TextureSubresourceSet subresources, bool clearDepth, float depth,
                                  bool clearStencil, uint8_t stencil) override;
    void clearDepthRect(ITexture* texture, TextureSubresourceSet subresources, const Rect& rect, float depth) override;
    void writeTexture(ITexture* dest, uint32_t arraySlice, uint32_t mipLevel, const void* data, size_t rowPitch,
                      size_t depthPitch) override;
    void writeBuffer(IBuffer* buffer, const void* data, size_t dataSize, uint64_t destOffsetBytes) override;
    void copyTexture(IStagingTexture* dest, const TextureSlice& destSlice, ITexture* src,
                     const TextureSlice& srcSlice) override;
    void copyTexture(ITexture* dest, const TextureSlice& destSlice, ITexture* src, const TextureSlice& srcSlice) override;
    void setTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state) override;
    void setBufferState(IBuffer* buffer, ResourceStates state) override;
    void beginTrackingTextureState(ITexture* texture, TextureSubresourceSet subresources, ResourceStates state) override;
    void setPermanentTextureState(ITexture* texture, ResourceStates state) override;
    void commitBarriers() override;
    void beginTimerQuery(ITimerQuery* query) override;
    void endTimerQuery(ITimerQuery* query) override;
    IDevice* getDevice() override { return m_Device; }
    const CommandListParameters& getDesc() const override { return m_Params; }

    // The closed recording, handed to its submission. Opening the list again first drops a recording that
    // was never taken.
    Recording TakeRecording();
    void Submitted(VkCommandBuffer commandBuffer, uint64_t submission);

private:
    struct TextureTrack {
        std::vector<ResourceStates> states;
        std::vector<bool> defined; // false: the layout is still undefined
        bool permanent = false;
    };
    struct BufferTrack {
        ResourceStates state = ResourceStates::Unknown;
        // The bytes copies wrote since this list's last barrier into CopyDest: a copy that does not
        // touch them needs no barrier of its own.
        uint64_t copiedBegin = 0;
        uint64_t copiedEnd = 0;
    };

    Context& Ctx() { return m_Device->GetContext(); }
    IMessageCallback* Callback() { return Ctx().callback; }
    bool Ready(const char* call);
    void Keep(IResource* resource);
    TextureTrack& Track(Texture* texture);
    void RequireTexture(Texture* texture, TextureSubresourceSet range, ResourceStates state);
    BufferTrack& RequireBuffer(Buffer* buffer, ResourceStates state);
    void RequireCopyDest(Buffer* buffer, uint64_t offset, uint64_t size);
    void RequireBindings(const BindingSetVector& sets);
    void EndRendering();
    bool BeginRendering();
    void BindSets(VkPipelineBindPoint point, VkPipelineLayout layout, const BindingSetVector& sets);
    void* Upload(uint64_t size, VkBuffer& buffer, uint64_t& offset);
    void DropRecording();

    RefCountPtr<Device> m_Device;
    CommandListParameters m_Params;
    VkCommandPool m_Pool = VK_NULL_HANDLE;
    std::vector<VkCommandBuffer> m_FreeBuffers;
    std::vector<std::pair<VkCommandBuffer, uint64_t>> m_PendingBuffers;

    bool m_Open = false;
    VkCommandBuffer m_Current = VK_NULL_HANDLE;
    std::vector<RefCountPtr<IResource>> m_References;
    std::vector<UploadChunk> m_Chunks;
    EndStates m_EndStates; // of the closed recording

    std::unordered_map<Texture*, TextureTrack> m_Textures;
    std::unordered_map<Buffer*, BufferTrack> m_Buffers;
    std::vector<VkImageMemoryBarrier2> m_ImageBarriers;
    std::vector<VkBufferMemoryBarrier2> m_BufferBarriers;

    GraphicsState m_Graphics;
    ComputeState m_Compute;
    bool m_GraphicsValid = false;
    bool m_ComputeValid = false;
    bool m_Rendering = false;
    bool m_ComputeWritesUAV = false;
    uint32_t m_PushSize = 0;
    VkShaderStageFlags m_PushStages = 0;
    VkPipelineLayout m_PushLayout = VK_NULL_HANDLE;
    std::vector<TimerQuery*> m_TimerQueries; // ended in this recording, kept alive by m_References
};

} // namespace rhi::vulkan
