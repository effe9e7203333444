#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/RHI/Device.h"

namespace Tovin::Testing {

// Every GPU test makes its own headless lavapipe device with the validation layer on, synchronization
// validation included; any warning or error the layer, the loader or the driver reports fails the test,
// except the loader's notices (such as a layer that VK_INSTANCE_LAYERS adds).
class GpuTest : public ::testing::Test {
public:
    struct State;

protected:
    void SetUp() override;
    void TearDown() override;

    // Records through `record` into a fresh list, runs it and waits for it.
    void Run(const std::function<void(rhi::ICommandList*)>& record);
    rhi::TextureHandle MakeTexture(rhi::Format format, uint32_t width, uint32_t height, const char* name,
                                   bool renderTarget = false, bool uav = false, uint32_t mips = 1);
    // The tight bytes of one (mip, slice), through a staging texture.
    std::vector<uint8_t> ReadBack(rhi::ITexture* texture, uint32_t mip = 0, uint32_t slice = 0);
    rhi::ShaderHandle LoadShader(const std::string& file, rhi::ShaderType type);
    rhi::BufferHandle MakeBuffer(const void* data, size_t size, const char* name, bool vertex, bool index);

    // The validation messages reported so far (the test fails on any of them at the end).
    std::vector<std::string> TakeReports();
    // A new binary semaphore, destroyed with the fixture.
    rhi::Object MakeBinarySemaphore();

    rhi::DeviceHandle m_Device;
    State* m_State = nullptr;
};

} // namespace Tovin::Testing
