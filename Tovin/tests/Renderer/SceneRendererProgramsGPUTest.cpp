#include <map>
#include <string>
#include <vector>

#include "RHI/GpuFixture.h"
#include "Support/NullRenderer.h"
#include "Tovin/RHI/Pipeline.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin::Testing {
namespace {

// The vertex layouts of the scene renderer's pipelines, as its pipelines lay them out (a location per element,
// the bone influences in buffer 1).
enum class Layout { Mesh, Skinned, Quad };

std::vector<rhi::VertexAttributeDesc> Attributes(Layout layout)
{
    if (layout == Layout::Quad)
        return { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 20 }, { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 12, 20 } };
    std::vector<rhi::VertexAttributeDesc> attributes = { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 28 },
                                                         { "a_QTangent", rhi::Format::RGBA16_SNORM, 1, 0, 12, 28 },
                                                         { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 20, 28 } };
    if (layout == Layout::Skinned) {
        attributes.push_back({ "a_BoneIndices", rhi::Format::RGBA32_SINT, 1, 1, 0, 32 });
        attributes.push_back({ "a_BoneWeights", rhi::Format::RGBA32_FLOAT, 1, 1, 16, 32 });
    }
    return attributes;
}

// The targets the passes draw into: colour formats, then whether a depth attachment follows.
struct Target {
    std::vector<rhi::Format> Colors;
    bool Depth;
};
const Target kDepthOnly { {}, true };
const Target kGeometry { { rhi::Format::RGBA16_FLOAT, rhi::Format::RGBA16_FLOAT, rhi::Format::RGBA8_UNORM }, true };
const Target kColorDepth { { rhi::Format::RGBA16_FLOAT }, true };
const Target kColor { { rhi::Format::RGBA16_FLOAT }, false };

// Pipeline creation under the validation layer: each graphics program over the vertex layout and the target of
// every pipeline the scene renderer makes on it, each compute program as a compute pipeline. A vertex input the
// layout lacks, an attribute the program does not take, a colour output without an attachment, or a capability
// the device does not enable is a report, and fails the test.
class SceneRendererProgramsGPUTest : public GpuTest {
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
        m_Framebuffers.clear();
        m_Textures.clear();
        m_Pack = nullptr;
        Renderer::InstallDevice(nullptr);
        GpuTest::TearDown();
    }

    rhi::IFramebuffer* Framebuffer(const Target& target)
    {
        const std::string key = std::to_string(target.Colors.size()) + (target.Depth ? "d" : "");
        if (auto it = m_Framebuffers.find(key); it != m_Framebuffers.end())
            return it->second;
        rhi::FramebufferDesc desc;
        for (rhi::Format format : target.Colors)
            desc.addColorAttachment(m_Textures.emplace_back(MakeTexture(format, 4, 4, "Color", true)));
        if (target.Depth)
            desc.setDepthAttachment(m_Textures.emplace_back(MakeTexture(rhi::Format::D32S8, 4, 4, "Depth", true)));
        return m_Framebuffers[key] = m_Device->createFramebuffer(desc);
    }

    Ref<ShaderPack> m_Pack;
    std::vector<rhi::TextureHandle> m_Textures;
    std::map<std::string, rhi::FramebufferHandle> m_Framebuffers;
};

TEST_F(SceneRendererProgramsGPUTest, EveryPipelineOverItsProgramIsCreatedWithoutAReport)
{
    struct Graphics {
        const char* Program;
        Layout VertexLayout;
        const Target* Into;
    };
    const Graphics graphics[] = {
        { "PreDepth", Layout::Mesh, &kDepthOnly },
        { "PreDepth_Anim", Layout::Skinned, &kDepthOnly },
        { "DirShadowMap", Layout::Mesh, &kDepthOnly },
        { "DirShadowMap_Anim", Layout::Skinned, &kDepthOnly },
        { "SpotShadowMap", Layout::Mesh, &kDepthOnly },
        { "SpotShadowMap_Anim", Layout::Skinned, &kDepthOnly },
        { "TovinPBR_Static", Layout::Mesh, &kGeometry },
        { "TovinPBR_Transparent", Layout::Mesh, &kGeometry },
        { "TovinPBR_Anim", Layout::Skinned, &kGeometry },
        { "SelectedGeometry", Layout::Mesh, &kColorDepth },
        { "SelectedGeometry_Anim", Layout::Skinned, &kColorDepth },
        { "Wireframe", Layout::Mesh, &kColorDepth },
        { "Wireframe_Anim", Layout::Skinned, &kColorDepth },
        { "Grid", Layout::Quad, &kColorDepth },
        { "Skybox", Layout::Quad, &kColor },
        { "SceneComposite", Layout::Quad, &kColorDepth },
        { "DOF", Layout::Quad, &kColorDepth },
        { "EdgeDetection", Layout::Quad, &kColorDepth },
        { "SSR-Composite", Layout::Quad, &kColor },
        { "AO-Composite", Layout::Quad, &kColor },
        { "JumpFlood_Init", Layout::Quad, &kColor },
        { "JumpFlood_Pass", Layout::Quad, &kColor },
        { "JumpFlood_Composite", Layout::Quad, &kColor },
    };
    const std::map<std::string, std::string> paths = {
        { "SceneComposite", "PostProcessing/SceneComposite.glsl" }, { "DOF", "PostProcessing/DOF.glsl" },
        { "EdgeDetection", "PostProcessing/EdgeDetection.glsl" },   { "SSR-Composite", "PostProcessing/SSR-Composite.glsl" },
        { "AO-Composite", "PostProcessing/AO-Composite.glsl" },
    };
    auto pathOf = [&](const std::string& program) {
        auto it = paths.find(program);
        return "Resources/Shaders/" + (it != paths.end() ? it->second : program + ".glsl");
    };
    for (const Graphics& g : graphics) {
        SCOPED_TRACE(g.Program);
        Ref<VulkanShader> shader = m_Pack->LoadShader(pathOf(g.Program)).As<VulkanShader>();
        ASSERT_TRUE(shader);
        rhi::GraphicsPipelineDesc desc;
        desc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
        desc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
        const std::vector<rhi::VertexAttributeDesc> attributes = Attributes(g.VertexLayout);
        desc.inputLayout = m_Device->createInputLayout(attributes.data(), uint32_t(attributes.size()), desc.VS);
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
        EXPECT_TRUE(m_Device->createGraphicsPipeline(desc, Framebuffer(*g.Into)));
        EXPECT_EQ(TakeReports(), std::vector<std::string> {});
    }

    for (const char* program : { "LightCulling.glsl", "HZB.glsl", "Pre-Integration.glsl", "PostProcessing/Pre-Convolution.glsl",
                                 "PostProcessing/SSR.glsl", "PostProcessing/Bloom.glsl", "PostProcessing/GTAO-PrefilterDepths.glsl",
                                 "PostProcessing/GTAO.hlsl", "PostProcessing/GTAO-Denoise.glsl", "PostProcessing/SMAA-EdgeDetection.glsl",
                                 "PostProcessing/SMAA-BlendAndResolve.glsl" }) {
        SCOPED_TRACE(program);
        Ref<VulkanShader> shader = m_Pack->LoadShader(std::string("Resources/Shaders/") + program).As<VulkanShader>();
        ASSERT_TRUE(shader);
        rhi::ComputePipelineDesc desc;
        desc.CS = shader->GetShaderHandle();
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
        EXPECT_TRUE(m_Device->createComputePipeline(desc));
        EXPECT_EQ(TakeReports(), std::vector<std::string> {});
    }
}

} // namespace
} // namespace Tovin::Testing
