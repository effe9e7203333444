#pragma once

#include "RHI/GpuFixture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {

// A lavapipe device under the validation layer, installed as the renderer's, with the built shader pack loaded.
class ShaderPackGpuTest : public GpuTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        Renderer::InstallDevice(m_Device);
        m_Pack = Ref<ShaderPack>::Create(ShaderPackPath());
        ASSERT_TRUE(m_Pack->IsLoaded());
    }

    void TearDown() override
    {
        m_Pack = nullptr;
        Renderer::InstallDevice(nullptr);
        GpuTest::TearDown();
    }

    Ref<VulkanShader> Load(const std::string& path) { return m_Pack->LoadShader(path).As<VulkanShader>(); }

    Ref<ShaderPack> m_Pack;
};

} // namespace Tovin::Testing
