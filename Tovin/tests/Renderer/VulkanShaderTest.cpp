/*
 * Builds shaders from handwritten reflection data and checks the binding layouts, input
 * declarations and stage handles that come out. A device that forwards to the null device records
 * the layout descriptions it is asked for, so the tests can inspect them without a GPU. The
 * fixture installs that device in the renderer for the length of a test. Build fills in the
 * reflection, then makes the stage handles and then the layouts.
 */
#include <gtest/gtest.h>

#include "Support/ForwardingDevice.h"
#include "Support/ShaderPackFixtures.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {
namespace {

// The null device, keeping every binding-layout description it was asked for (also those it refuses).
class LayoutDevice final : public ForwardingDevice {
public:
    LayoutDevice() : ForwardingDevice(rhi::null::CreateDevice({}).Get()) {}

    rhi::BindingLayoutHandle createBindingLayout(const rhi::BindingLayoutDesc& desc) override
    {
        // Recorded before the call is passed on, so the position in the list is the order of the
        // requests. The tests use that position as the set number.
        Layouts.push_back(desc);
        return m_Inner->createBindingLayout(desc);
    }

    std::vector<rhi::BindingLayoutDesc> Layouts;
};

class VulkanShaderTest : public testing::Test {
protected:
    VulkanShaderTest() : m_Device(new LayoutDevice()) { Renderer::InstallDevice(m_Device); }
    // Runs before m_Device is destroyed, so the renderer lets go of the device while it still
    // exists.
    ~VulkanShaderTest() override { Renderer::InstallDevice(nullptr); }

    // A shader of the given reflection with its layouts made.
    Ref<VulkanShader> Build(ShaderReflectionData reflection, VulkanShader::SPIRVMap stages = { { rhi::ShaderType::Compute, SampleWords(1) } })
    {
        Ref<VulkanShader> shader = Ref<VulkanShader>::Create("Test", "Resources/Shaders/Test.glsl");
        // Must come before CreateBindingLayouts, which works from this data. The stages passed in
        // need not match the stage masks in the reflection.
        shader->GetReflectionData() = std::move(reflection);
        shader->CreateShaderHandles(stages);
        shader->CreateBindingLayouts();
        return shader;
    }

    // Searches by slot and type together and gives null when no item has both. The pointer leads
    // into the recorded list, so it should not be kept past another Build.
    const rhi::BindingLayoutItem* Item(size_t layout, uint32_t slot, rhi::ResourceType type) const
    {
        for (const rhi::BindingLayoutItem& item : m_Device->Layouts.at(layout).bindings)
            if (item.slot == slot && item.type == type)
                return &item;
        return nullptr;
    }

    rhi::RefCountPtr<LayoutDevice> m_Device;
};

TEST_F(VulkanShaderTest, PushRangesGoIntoSetZeroOnly)
{
    ShaderReflectionData noSets;
    // A range is a stage mask, an offset and a size. With no set to hold it, no layout is made at
    // all.
    noSets.PushConstantRanges = { { 0x0020, 0, 12 } };
    EXPECT_TRUE(Build(noSets)->GetBindingLayouts().empty());
    EXPECT_TRUE(m_Device->Layouts.empty());

    ShaderReflectionData twoRanges;
    twoRanges.ShaderDescriptorSets.resize(2);
    twoRanges.PushConstantRanges = { { 0x0001, 0, 16 }, { 0x0010, 16, 8 } };
    Ref<VulkanShader> shader = Build(twoRanges);
    ASSERT_EQ(m_Device->Layouts.size(), 2u);
    EXPECT_EQ(shader->GetBindingLayouts().size(), 2u);
    ASSERT_EQ(m_Device->Layouts[0].bindings.size(), 2u);
    // Ranges take slots by their position in the list, 0 and 1, and carry their own sizes.
    EXPECT_EQ(Item(0, 0, rhi::ResourceType::PushConstants)->size, 16u);
    EXPECT_EQ(Item(0, 1, rhi::ResourceType::PushConstants)->size, 8u);
    // The visibility joins the stages of both ranges: 0x0001 | 0x0010 = 0x0011.
    EXPECT_EQ(m_Device->Layouts[0].visibility, rhi::ShaderType(0x0011));
    // A set without resources still gets a layout, an empty one, so set numbers and layout
    // positions stay in step.
    EXPECT_TRUE(m_Device->Layouts[1].bindings.empty());
}

TEST_F(VulkanShaderTest, ItemsAndInputDeclarationsFollowTheRecords)
{
    ShaderReflectionData reflection;
    ShaderDescriptorSet& set = reflection.ShaderDescriptorSets.emplace_back();
    set.UniformBuffers[0] = { {}, 0, 0, "u_Camera", 0x0001 };
    // The last field decides how the buffer is bound: 1 makes a read-only view, 0 a writable one.
    // Both are declared as StorageBuffer all the same.
    set.StorageBuffers[1] = { {}, 0, 0, "s_Read", 0x0010, 1 };
    set.StorageBuffers[2] = { {}, 0, 0, "s_Write", 0x0010, 0 };
    set.SeparateSamplers[3] = { 0, 0, 0, 1, "u_Sampler", 0x0010 };
    // The third field is the dimension. With 0 the record above becomes a sampler, while the 2
    // here makes the declaration a 2D texture.
    set.SeparateSamplers[4] = { 0, 0, 2, 1, "u_SamplerAsTexture", 0x0010 };
    set.SeparateTextures[5] = { 0, 0, 2, 4, "u_Textures", 0x0010 };
    set.ImageSamplers[6] = { 0, 0, 3, 1, "u_Cube", 0x0010 };
    set.StorageImages[7] = { 0, 0, 2, 1, "o_Image", 0x0010 };
    // An unknown dimension keeps the type read from the pack; the other fields are still written.
    set.StorageImages[8] = { 0, 0, 7, 2, "o_Odd", 0x0010 };
    // The stale 9s must give way to set 0, binding 8 and count 2, while TextureDim1 stays.
    set.InputDeclarations["o_Odd"] = { ShaderInputType::TextureDim1, 9, 9, 9, "stale" };
    Ref<VulkanShader> shader = Build(reflection);

    EXPECT_EQ(m_Device->Layouts[0].visibility, rhi::ShaderType(0x0011));
    ASSERT_NE(Item(0, 1, rhi::ResourceType::RawBuffer_SRV), nullptr);
    ASSERT_NE(Item(0, 2, rhi::ResourceType::RawBuffer_UAV), nullptr);
    // For these items the size is the array count and not a number of bytes, hence 4 for
    // u_Textures.
    EXPECT_EQ(Item(0, 0, rhi::ResourceType::ConstantBuffer)->size, 1u);
    EXPECT_EQ(Item(0, 5, rhi::ResourceType::Texture_SRV)->size, 4u);
    EXPECT_EQ(Item(0, 6, rhi::ResourceType::Texture_SRV)->size, 1u);
    EXPECT_EQ(Item(0, 3, rhi::ResourceType::Sampler)->size, 1u);
    EXPECT_EQ(Item(0, 8, rhi::ResourceType::Texture_UAV)->size, 2u);

    struct Case {
        const char* Name;
        ShaderInputType Type;
        uint32_t Binding, Count;
    };
    const auto& inputs = shader->GetShaderDescriptorSets()[0].InputDeclarations;
    for (const Case& c : { Case { "u_Camera", ShaderInputType::UniformBuffer, 0, 1 }, Case { "s_Read", ShaderInputType::StorageBuffer, 1, 1 },
                           Case { "s_Write", ShaderInputType::StorageBuffer, 2, 1 }, Case { "u_Sampler", ShaderInputType::Sampler, 3, 1 },
                           Case { "u_SamplerAsTexture", ShaderInputType::TextureDim2, 4, 1 },
                           Case { "u_Textures", ShaderInputType::TextureDim2, 5, 4 }, Case { "u_Cube", ShaderInputType::TextureDim3, 6, 1 },
                           Case { "o_Image", ShaderInputType::StorageImageDim2, 7, 1 }, Case { "o_Odd", ShaderInputType::TextureDim1, 8, 2 } }) {
        // A missing name throws here and fails the test, so an input that was never declared
        // cannot pass unnoticed.
        const ShaderInputDeclaration& input = inputs.at(c.Name);
        EXPECT_EQ(input.Type, c.Type) << c.Name;
        EXPECT_EQ(input.Set, 0u) << c.Name;
        EXPECT_EQ(input.Binding, c.Binding) << c.Name;
        EXPECT_EQ(input.Count, c.Count) << c.Name;
        EXPECT_EQ(input.Name, c.Name);
    }
}

TEST_F(VulkanShaderTest, HandlesByStageAndTheHashOfThePath)
{
    Ref<VulkanShader> shader = Build({}, { { rhi::ShaderType::Pixel, SampleWords(2) }, { rhi::ShaderType::Vertex, SampleWords(1) } });
    // Without an argument the vertex stage is returned, although the pixel stage is listed first.
    EXPECT_EQ(shader->GetShaderHandle()->getDesc().shaderType, rhi::ShaderType::Vertex);
    EXPECT_EQ(shader->GetShaderHandle()->getDesc().debugName, "Test");
    // The two stages have different words, so a mix-up between them would show.
    EXPECT_EQ(shader->GetShaderHandle(rhi::ShaderType::Pixel)->getBytecode(), SampleWords(2));
    // The hash comes from the path, not from the name "Test".
    EXPECT_EQ(shader->GetHash(), Identifier("Resources/Shaders/Test.glsl").GetHash());
    // The call ends the process, so the check runs it in a child process and looks at its exit
    // code and error output.
    EXPECT_EXIT(shader->GetShaderHandle(rhi::ShaderType::Compute), testing::ExitedWithCode(1), "Shader 'Test' has no stage 0x20");
}

} // namespace
} // namespace Tovin::Testing
