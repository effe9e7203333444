/*
 * Checks how a DescriptorSetManager matches named inputs to a shader's descriptor sets, bakes them
 * into one list of binding sets per frame, and later renews what has changed. The order is
 * SetInput, Validate or Bake, then InvalidateAndUpdate on each frame; Bake validates by itself.
 * Much of this shows only in the log, so tests clear it just before the step they judge and
 * compare the text. The current frame index belongs to the Renderer and is shared, so a test that
 * moves it has to set it back.
 */
#include <gtest/gtest.h>

#include "Renderer/RenderingFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/DescriptorSetManager.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/UniformBufferSet.h"

namespace Tovin::Testing {
namespace {

// Covers sets 1 to 3. The list from GetBindingSets still begins at set 0, so set n is found at
// index n.
DescriptorSetManager PassManager(const Ref<Shader>& shader, const std::string& name = "P")
{
    return DescriptorSetManager({ shader, name, 1, 3, true });
}

// Covers set 0 alone, the one PassManager leaves out, so both kinds of manager can share a shader
// without overlapping.
DescriptorSetManager MaterialManager(const Ref<Shader>& shader, const std::string& name = "M")
{
    return DescriptorSetManager({ shader, name, 0, 0, false });
}

Ref<Texture2D> SampledTexture(SamplerFilterMode filter)
{
    TextureSpecification specification;
    specification.Width = 2;
    specification.Height = 2;
    specification.SamplerFilter = filter;
    specification.DebugName = "Sampled";
    return Ref<Texture2D>::Create(specification);
}

Ref<Image2D> StorageImage(uint32_t size)
{
    ImageSpecification specification;
    specification.Width = size;
    specification.Height = size;
    specification.Format = ImageFormat::RGBA;
    specification.Usage = ImageUsage::Storage;
    specification.DebugName = "Storage";
    Ref<Image2D> image = Ref<Image2D>::Create(specification);
    image->Invalidate();
    return image;
}

class DescriptorSetManagerTest : public testing::Test {
protected:
    // Declared first, so it exists before the scope and the log are set up and is destroyed after
    // both.
    InlineRenderer m_Renderer;
    RenderCommandScope m_RenderThread; // the test thread runs the managers' render-thread steps
    LogCapture m_Log;
};

TEST_F(DescriptorSetManagerTest, ValidationNeedsBuffersAndDefersUnsetStorageImages)
{
    Ref<VulkanShader> shader = MakeTestShader("Inputs", { { 1, 0, ShaderInputType::UniformBuffer, "Camera" },
                                                          { 1, 1, ShaderInputType::StorageImageDim2, "o_Image" },
                                                          { 1, 2, ShaderInputType::TextureDim2, "u_Texture" },
                                                          { 1, 3, ShaderInputType::Sampler, "u_Sampler" } });
    DescriptorSetManager manager = PassManager(shader);
    // The buffer is what fails here, because it has no default. The texture and the sampler
    // already hold the white texture and the linear sampler, and the unset storage image does not
    // stop validation, as the next Validate shows. In the message, "1.0" is set 1, binding 0.
    EXPECT_FALSE(manager.Validate());
    EXPECT_TRUE(m_Log.Contains("error: [Renderer] [MaterialPass (P)] Resource is null! Camera (1.0)\n")) << m_Log.Text();
    EXPECT_EQ(manager.GetInput<Texture2D>("u_Texture"), Renderer::GetWhiteTexture());
    EXPECT_EQ(manager.GetInput<Sampler>("u_Sampler"), Renderer::GetLinearSampler());

    manager.SetInput("Camera", Ref<UniformBufferSet>::Create(64u));
    EXPECT_TRUE(manager.Validate());
    manager.Bake();
    // Set 0, which this manager does not cover, and set 1 with the four inputs.
    ASSERT_EQ(manager.GetBindingSets(0).size(), 2u);
    const rhi::BindingSetDesc& items = manager.GetBindingSets(0)[1]->getDesc();
    // The unset storage image is left out and picked up by the next update once it is set.
    EXPECT_EQ(items.bindings.size(), 3u);
    m_Log.Clear();
    // The image is still unset, so this update counts it as its one pending descriptor. It stays
    // pending until SetInput supplies it, after which the set grows from 3 to 4 items.
    manager.InvalidateAndUpdate();
    EXPECT_TRUE(m_Log.Contains("updating 1 descriptors (frameIndex=0)")) << m_Log.Text();
    manager.SetInput("o_Image", StorageImage(4));
    manager.InvalidateAndUpdate();
    EXPECT_EQ(manager.GetBindingSets(0)[1]->getDesc().bindings.size(), 4u);
}

TEST_F(DescriptorSetManagerTest, SettersRefuseUnknownNamesAndIndicesPastTheArray)
{
    Ref<VulkanShader> shader = MakeTestShader("Arrays", { { 0, 0, ShaderInputType::TextureDim2, "u_Textures", 32 },
                                                          { 1, 0, ShaderInputType::TextureDim2, "u_PassTexture" } });
    DescriptorSetManager pass = PassManager(shader);
    DescriptorSetManager material = MaterialManager(shader);
    pass.SetInput("X", Ref<UniformBufferSet>::Create(16u));
    material.SetInput("X", Renderer::GetBlackTexture());
    // The array has slots 0 to 31, so 40 is refused with a warning and nothing is written. The
    // call after it uses slot 2 and logs nothing, which is why the expected text has three lines
    // for four calls.
    material.SetInput("u_Textures", Renderer::GetBlackTexture(), 40);
    material.SetInput("u_Textures", Renderer::GetBlackTexture(), 2);
    EXPECT_EQ(WithoutTrace(m_Log.Text()), "warning: [Renderer] [MaterialPass (P)] Input X not found\n"
                                          "warning: [Renderer] [DescriptorSetManager (M)] Input X not found\n"
                                          "warning: [Renderer] [MaterialPass (M)] Input u_Textures index 40 out of range (32)\n");
    const DescriptorInput& input = material.GetInputResources().at(0).at(0);
    ASSERT_EQ(input.Resources.size(), 32u);
    EXPECT_EQ(input.Resources[2], Renderer::GetBlackTexture());
    // A slot that was not set holds the white texture, so the array has no empty entries.
    EXPECT_EQ(input.Resources[1], Renderer::GetWhiteTexture());
}

TEST_F(DescriptorSetManagerTest, SetZeroTexturesBindTheirOwnSampler)
{
    Ref<VulkanShader> shader = MakeTestShader("Paired", { { 0, 0, ShaderInputType::TextureDim2, "u_Albedo" },
                                                          { 0, 1, ShaderInputType::Sampler, "u_AlbedoSampler" },
                                                          { 1, 0, ShaderInputType::TextureDim2, "u_Pass" },
                                                          { 1, 1, ShaderInputType::Sampler, "u_PassSampler" } });
    // Pairs the texture at binding 0 with the sampler at binding 1 in both sets. Since set 1 has
    // the pair as well, the linear sampler found there at the end comes from the set number and
    // not from a missing pair.
    for (ShaderDescriptorSet& set : shader->GetReflectionData().ShaderDescriptorSets)
        set.TextureSamplerPairs.push_back({ 0, 1, "pair" });
    Ref<Texture2D> texture = SampledTexture(SamplerFilterMode::Nearest);
    ASSERT_TRUE(texture->GetSampler());
    // Without a sampler of its own that differs from the default, the comparisons below could not
    // tell the two apart.
    ASSERT_NE(texture->GetSampler(), Renderer::GetLinearSampler());

    DescriptorSetManager material = MaterialManager(shader);
    material.SetInput("u_Albedo", texture);
    EXPECT_EQ(material.GetInput<Sampler>("u_AlbedoSampler"), texture->GetSampler());
    DescriptorSetManager pass = PassManager(shader);
    pass.SetInput("u_Pass", texture);
    EXPECT_EQ(pass.GetInput<Sampler>("u_PassSampler"), Renderer::GetLinearSampler());
}

TEST_F(DescriptorSetManagerTest, UpdatesFollowRecreatedImagesOnly)
{
    Ref<VulkanShader> shader = MakeTestShader("Follow", { { 1, 0, ShaderInputType::TextureDim2, "u_Input" } });
    Ref<Framebuffer> framebuffer = MakeTestFramebuffer({ ImageFormat::RGBA });
    DescriptorSetManager manager = PassManager(shader);
    manager.SetInput("u_Input", framebuffer->GetImage(0));
    manager.Bake();
    // Kept to compare identity: an update that finds nothing changed must leave the very same
    // binding set in place, not build an equal one.
    rhi::IBindingSet* before = manager.GetBindingSets(0)[1];

    m_Log.Clear();
    manager.InvalidateAndUpdate();
    EXPECT_EQ(WithoutTrace(m_Log.Text()), "");
    EXPECT_EQ(manager.GetBindingSets(0)[1], before);

    // Resizing replaces the texture behind the image that is already set. The manager has to
    // notice this by itself, as SetInput is not called again.
    framebuffer->Resize(32, 32);
    manager.InvalidateAndUpdate();
    EXPECT_EQ(WithoutTrace(m_Log.Text()),
              "info: [Renderer] DescriptorSetManager::InvalidateAndUpdate (P) - updating 1 descriptors (frameIndex=0)\n");
    // The update ran on frame 0, yet frame 2 has the new texture too, since all frames share this
    // one image.
    ASSERT_EQ(manager.GetBindingSets(2).size(), 2u);
    EXPECT_EQ(manager.GetBindingSets(2)[1]->getDesc().bindings[0].resourceHandle, framebuffer->GetImage(0)->GetTextureHandle().Get());
    m_Log.Clear();
    // The change has been taken up, so a further update finds nothing to do.
    manager.InvalidateAndUpdate();
    EXPECT_EQ(WithoutTrace(m_Log.Text()), "");
}

// A re-made buffer of one frame leaves the other frames' checks quiet and is found on its own frame, however
// many frames checked in between.
TEST_F(DescriptorSetManagerTest, AReMadeFrameBufferIsFoundOnItsOwnFrame)
{
    // The test re-makes the buffer of frame 1 while frame 0 is current, so it needs at least two
    // frames.
    ASSERT_GE(Renderer::GetConfig().FramesInFlight, 2u);
    Ref<VulkanShader> shader = MakeTestShader("Frames", { { 1, 0, ShaderInputType::StorageBuffer, "Lights" } });
    Ref<StorageBufferSet> buffers = Ref<StorageBufferSet>::Create(StorageBufferSpecification {}, 64u);
    DescriptorSetManager manager = PassManager(shader);
    manager.SetInput("Lights", buffers);
    manager.Bake();
    // Lets both frames check once, so that what is logged later can come only from the resize.
    for (uint32_t frame : { 0u, 1u })
        Renderer::RT_SetCurrentFrameIndex(frame), manager.InvalidateAndUpdate();

    // Growing from 64 to 128 bytes gives frame 1 a new buffer handle, while frame 0 keeps its own.
    buffers->GetAtFrame(1)->Resize(128);
    m_Log.Clear();
    Renderer::RT_SetCurrentFrameIndex(0);
    // Two quiet checks on frame 0 must not mark the change as seen. If the frames shared one
    // record of the last check, frame 1 would go on binding the old buffer.
    manager.InvalidateAndUpdate();
    manager.InvalidateAndUpdate();
    EXPECT_EQ(WithoutTrace(m_Log.Text()), "");
    Renderer::RT_SetCurrentFrameIndex(1);
    manager.InvalidateAndUpdate();
    // Puts the shared frame index back to 0 for the tests that follow.
    Renderer::RT_SetCurrentFrameIndex(0);
    EXPECT_EQ(WithoutTrace(m_Log.Text()),
              "info: [Renderer] DescriptorSetManager::InvalidateAndUpdate (P) - updating 1 descriptors (frameIndex=1)\n");
    EXPECT_EQ(manager.GetBindingSets(1)[1]->getDesc().bindings[0].resourceHandle, buffers->GetAtFrame(1)->GetHandle());
}

TEST_F(DescriptorSetManagerTest, BindingSetsStartAtSetZeroAndSurviveAFailedBake)
{
    Ref<VulkanShader> shader = MakeTestShader("Gaps", { { 1, 0, ShaderInputType::UniformBuffer, "Camera" },
                                                        { 3, 0, ShaderInputType::StorageBuffer, "Lights" } });
    DescriptorSetManager manager = PassManager(shader);
    manager.SetInput("Camera", Ref<UniformBufferSet>::Create(64u));
    manager.SetInput("Lights", Ref<StorageBufferSet>::Create(StorageBufferSpecification {}, 64u));
    manager.Bake();
    rhi::BindingSetVector sets = manager.GetBindingSets(1);
    // The highest set used is 3, so the list has four entries. Set 0 is a real but empty binding
    // set, while set 2, which the shader does not declare, stays null.
    ASSERT_EQ(sets.size(), 4u);
    ASSERT_NE(sets[0], nullptr);
    EXPECT_TRUE(sets[0]->getDesc().bindings.empty());
    EXPECT_NE(sets[1], nullptr);
    EXPECT_EQ(sets[2], nullptr);
    EXPECT_NE(sets[3], nullptr);

    // A null reference is accepted by SetInput and refused later, when Bake validates.
    manager.SetInput("Camera", Ref<UniformBufferSet>());
    m_Log.Clear();
    manager.Bake();
    EXPECT_TRUE(m_Log.Contains("error: [Renderer] [MaterialPass] Bake - Validate failed! P\n")) << m_Log.Text();
    // A failed Bake returns before touching the earlier result, so the sets of the last good one
    // can still be bound.
    EXPECT_EQ(manager.GetBindingSets(1)[1], sets[1]);
}

} // namespace
} // namespace Tovin::Testing
