#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Testing {

// The shader pack the build wrote beside the player.
std::filesystem::path ShaderPackPath();
// The default renderer configuration with the build's shader pack and the player's directory as the
// resource root (its fonts), which every test that starts the renderer (or an application) uses.
RendererConfig TestRendererConfig();

// Points the renderer's configuration at the build's shader pack for its lifetime, so the shader library
// (without a started renderer, the one loaded on first use) has the built-in shaders: for tests that make
// static meshes, whose default material needs them, without starting the renderer.
class ShaderPackScope {
public:
    ShaderPackScope();
    ~ShaderPackScope();
    ShaderPackScope(const ShaderPackScope&) = delete;
    ShaderPackScope& operator=(const ShaderPackScope&) = delete;

private:
    std::filesystem::path m_Previous;
};

// Installs the recording null device as the renderer's device for its lifetime.
class NullDeviceScope {
public:
    NullDeviceScope();
    ~NullDeviceScope();
    NullDeviceScope(const NullDeviceScope&) = delete;
    NullDeviceScope& operator=(const NullDeviceScope&) = delete;

    rhi::IDevice* Device() const { return m_Device.Get(); }

private:
    rhi::DeviceHandle m_Device;
};

// The renderer started on the null device (Renderer::Init, configured by TestRendererConfig) for its
// lifetime, for tests that need the built-in textures or the shader library without a window.
class NullRendererScope {
public:
    NullRendererScope();
    ~NullRendererScope();

private:
    NullDeviceScope m_Device;
};

// The rows (at the staging pitch) of one mip of one layer of a texture, through a staging copy that is waited for.
std::vector<uint8_t> ReadTextureLayer(rhi::IDevice* device, rhi::ITexture* texture, uint32_t layer = 0, uint32_t mip = 0);

} // namespace Tovin::Testing
