#pragma once

#include "Tovin/Platform/Vulkan/DeviceManager.h"

namespace Tovin {

// The device manager of a run without a GPU (TV_GPU=null): the RHI's recording null device, no instance,
// no adapters; every surface is acceptable.
class NullDeviceManager : public DeviceManager {
public:
    NullDeviceManager() : DeviceManager(nullptr) {}

    bool CreateDevice() override;
    bool InitSurfaceCapabilities(VkSurfaceKHR surface) override { return true; }
    bool EnumerateAdapters(std::vector<PhysicalDeviceInfo>& adapters) override { return false; }
    bool CreateInstance() override { return true; }
    void DestroyDevice() override { m_Device = nullptr; }
    rhi::IDevice* GetDevice() const override { return m_Device.Get(); }
    const char* GetRendererString() const override { return m_Device ? "Null Device" : ""; }
    int GetGraphicsAPI() const override { return 0; }

private:
    rhi::DeviceHandle m_Device;
};

} // namespace Tovin
