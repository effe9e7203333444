/*
 * Puts global renderer state in place for a test and undoes it afterwards, one scope object per
 * kind of state. The full scope holds the device scope as a member, so the device is installed
 * before the renderer starts and removed after it has shut down. A separate helper copies texture
 * contents back to the CPU.
 */
#include "Support/NullRenderer.h"

#include <algorithm>

#include "Tovin/RHI/CommandList.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin::Testing {

NullDeviceScope::NullDeviceScope() : m_Device(rhi::null::CreateDevice({}).Get()) { Renderer::InstallDevice(m_Device); }

// Leaves no device installed instead of bringing back an earlier one, unlike ShaderPackScope,
// which restores what it saved.
NullDeviceScope::~NullDeviceScope() { Renderer::InstallDevice(nullptr); }

std::filesystem::path ShaderPackPath() { return TV_SHADER_PACK_PATH; }

ShaderPackScope::ShaderPackScope() : m_Previous(Renderer::GetConfig().ShaderPackPath)
{
    Renderer::GetConfig().ShaderPackPath = ShaderPackPath();
}

ShaderPackScope::~ShaderPackScope() { Renderer::GetConfig().ShaderPackPath = m_Previous; }

RendererConfig TestRendererConfig()
{
    RendererConfig config;
    config.ShaderPackPath = ShaderPackPath();
    config.ResourceRoot = ShaderPackPath().parent_path().parent_path(); // the player's directory
    return config;
}

NullRendererScope::NullRendererScope()
{
    Renderer::SetConfig(TestRendererConfig());
    Renderer::Init();
}

NullRendererScope::~NullRendererScope()
{
    Font::Shutdown(); // the default fonts' atlases are the renderer's
    Renderer::Shutdown();
    // Goes back to the defaults, not to the configuration that was set before the scope.
    Renderer::SetConfig(RendererConfig {});
}

std::vector<uint8_t> ReadTextureLayer(rhi::IDevice* device, rhi::ITexture* texture, uint32_t layer, uint32_t mip)
{
    rhi::TextureDesc desc = texture->getDesc();
    desc.dimension = rhi::TextureDimension::Texture2D;
    desc.arraySize = 1;
    desc.mipLevels = 1;
    // A width of 16 at mip 2 gives 4; where the shift reaches 0, as in 4 >> 3, the size stays 1.
    desc.width = std::max(desc.width >> mip, 1u);
    desc.height = std::max(desc.height >> mip, 1u);
    rhi::StagingTextureHandle staging = device->createStagingTexture(desc, rhi::CpuAccessMode::Read);
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->copyTexture(staging, rhi::TextureSlice {}, texture, rhi::TextureSlice { .mipLevel = mip, .arraySlice = layer });
    list->close();
    rhi::ICommandList* lists[] = { list };
    device->executeCommandLists(lists, 1);
    // The copy has to be finished before the staging texture is mapped and read.
    device->waitForIdle();
    size_t pitch = 0;
    auto* bytes = static_cast<const uint8_t*>(device->mapStagingTexture(staging, rhi::TextureSlice {}, rhi::CpuAccessMode::Read, &pitch));
    // The pitch may be larger than a row's pixels, so callers step by it from row to row.
    std::vector<uint8_t> result(bytes, bytes + pitch * desc.height);
    device->unmapStagingTexture(staging);
    return result;
}

} // namespace Tovin::Testing
