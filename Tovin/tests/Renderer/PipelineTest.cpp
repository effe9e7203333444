/*
 * Checks what graphics and compute pipelines ask of the device. Most tests start from
 * QuadSpecification, change the fields they are about, create the pipeline and read the resulting
 * description back through its handle. Specifications take their shader from the renderer's
 * library, so they are made inside test bodies, while the fixture's renderer exists. Two checks
 * expect the process to exit, and one expects a pipeline without a handle plus a log message.
 */
#include <gtest/gtest.h>

#include "Renderer/RenderingFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"

namespace Tovin::Testing {
namespace {

// Position takes bytes 0 to 11 and the texture coordinate 12 to 19, so a vertex is 20 bytes. Tests
// that need another layout, topology or shader overwrite the field before Pipeline::Create.
PipelineSpecification QuadSpecification(const Ref<Framebuffer>& framebuffer)
{
    PipelineSpecification specification;
    specification.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
    specification.TargetFramebuffer = framebuffer;
    specification.Layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float2, "a_TexCoord" } };
    specification.DebugName = "Quad";
    return specification;
}

class PipelineTest : public testing::Test {
protected:
    // GoogleTest constructs a new fixture object for each test, so each body gets its own
    // renderer, built before it and destroyed after it.
    InlineRenderer m_Renderer;
};

TEST_F(PipelineTest, DefaultsGiveReversedDepthCullingAndAlphaBlending)
{
    Ref<Pipeline> pipeline = Pipeline::Create(QuadSpecification(MakeTestFramebuffer({ ImageFormat::RGBA })));
    ASSERT_TRUE(pipeline->GetHandle());
    const rhi::GraphicsPipelineDesc& desc = pipeline->GetHandle()->getDesc();
    EXPECT_EQ(desc.primType, rhi::PrimitiveType::TriangleList);
    EXPECT_EQ(desc.renderState.rasterState.cullMode, rhi::RasterCullMode::Back);
    EXPECT_TRUE(desc.renderState.depthStencilState.depthTestEnable);
    EXPECT_TRUE(desc.renderState.depthStencilState.depthWriteEnable);
    // With reversed depth the nearer surface has the larger value, so GreaterOrEqual keeps the
    // nearest one and still lets a surface pass at equal depth.
    EXPECT_EQ(desc.renderState.depthStencilState.depthFunc, rhi::ComparisonFunc::GreaterOrEqual);
    const rhi::BlendState::RenderTarget& target = desc.renderState.blendState.targets[0];
    EXPECT_TRUE(target.blendEnable);
    EXPECT_EQ(target.srcBlend, rhi::BlendFactor::SrcAlpha);
    EXPECT_EQ(target.destBlend, rhi::BlendFactor::InvSrcAlpha);
    // Alpha is blended with the same factors as colour, so the target's alpha is not kept: with
    // additive blending, source alpha 0.5 over 1.0 leaves 0.5 x 0.5 + 1.0 x 0.5 = 0.75.
    EXPECT_EQ(target.srcBlendAlpha, rhi::BlendFactor::SrcAlpha);
    EXPECT_EQ(target.destBlendAlpha, rhi::BlendFactor::InvSrcAlpha);
    EXPECT_FALSE(pipeline->IsDynamicLineWidth());
    // Looks at the last entry registered under the shader's hash, so no other pipeline of this
    // shader may be created between Create and this check.
    EXPECT_EQ(Renderer::GetShaderDependencies(pipeline->GetShader()->GetHash()).Pipelines.back(), pipeline.Raw());
}

TEST_F(PipelineTest, LayoutsPlaceAttributesOnTheirBuffers)
{
    VertexBufferLayout layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float4, "a_Color" } };
    // Offsets are running sums of the element sizes: Float3 takes 12 bytes, so the colour starts
    // at 12, and its 16 bytes bring the stride to 28.
    EXPECT_EQ(layout.GetElements()[1].Offset, 12u);
    EXPECT_EQ(layout.GetStride(), 28u);

    PipelineSpecification specification = QuadSpecification(MakeTestFramebuffer({ ImageFormat::RGBA }));
    specification.Layout = layout;
    specification.BoneInfluenceLayout = { { ShaderDataType::Int4, "a_BoneIndices" }, { ShaderDataType::Short4Snorm, "a_Weights" },
                                          { ShaderDataType::Byte4Snorm, "a_QTangent" }, { ShaderDataType::Int2, "a_Pair" } };
    Ref<Pipeline> pipeline = Pipeline::Create(specification);
    const std::vector<rhi::VertexAttributeDesc>& attributes = pipeline->GetHandle()->getDesc().inputLayout->getAttributes();
    struct Expected {
        rhi::Format Format;
        uint32_t Buffer, Offset, Stride;
    };
    // Attributes are listed in declaration order, the vertex layout on buffer 0 and then the bone
    // layout on buffer 1, where offsets start again at 0. The bone elements take 16, 8, 4 and 8
    // bytes, which puts them at 0, 16, 24 and 28 with a stride of 36.
    const Expected expected[] = { { rhi::Format::RGB32_FLOAT, 0, 0, 28 },   { rhi::Format::RGBA32_FLOAT, 0, 12, 28 },
                                  { rhi::Format::RGBA32_SINT, 1, 0, 36 },   { rhi::Format::RGBA16_SNORM, 1, 16, 36 },
                                  { rhi::Format::RGBA8_SNORM, 1, 24, 36 },  { rhi::Format::RG32_SINT, 1, 28, 36 } };
    // Must stop the test on a mismatch, because the loop below indexes the expected rows by the
    // attribute count.
    ASSERT_EQ(attributes.size(), std::size(expected));
    for (size_t i = 0; i < attributes.size(); i++) {
        EXPECT_EQ(attributes[i].format, expected[i].Format) << i;
        EXPECT_EQ(attributes[i].bufferIndex, expected[i].Buffer) << i;
        EXPECT_EQ(attributes[i].offset, expected[i].Offset) << i;
        EXPECT_EQ(attributes[i].elementStride, expected[i].Stride) << i;
    }
}

TEST_F(PipelineTest, FramebufferBlendModesChooseTheFactors)
{
    struct Case {
        FramebufferBlendMode Mode;
        rhi::BlendFactor Source, Destination;
    };
    // ZeroSrcColor multiplies what is already in the target by the source: 0.5 drawn over 0.8
    // leaves 0.4.
    for (const Case& c : { Case { FramebufferBlendMode::OneZero, rhi::BlendFactor::One, rhi::BlendFactor::Zero },
                           Case { FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha, rhi::BlendFactor::SrcAlpha, rhi::BlendFactor::InvSrcAlpha },
                           Case { FramebufferBlendMode::ZeroSrcColor, rhi::BlendFactor::Zero, rhi::BlendFactor::SrcColor } }) {
        FramebufferTextureSpecification attachment(ImageFormat::RGBA);
        // The mode belongs to the framebuffer's attachment, not to the pipeline specification, so
        // one specification blends differently depending on its target.
        attachment.BlendMode = c.Mode;
        Ref<Pipeline> pipeline = Pipeline::Create(QuadSpecification(MakeTestFramebuffer({ attachment })));
        const rhi::BlendState::RenderTarget& target = pipeline->GetHandle()->getDesc().renderState.blendState.targets[0];
        EXPECT_EQ(target.srcBlend, c.Source) << uint32_t(c.Mode);
        EXPECT_EQ(target.destBlend, c.Destination) << uint32_t(c.Mode);
    }

    FramebufferSpecification unblended;
    unblended.Width = unblended.Height = 4;
    unblended.Attachments = { ImageFormat::RGBA, ImageFormat::RGBA };
    // Turning blending off on the framebuffer overrides the pipeline's default for all its
    // attachments, so the loop checks each target and not just the first.
    unblended.Blend = false;
    Ref<Pipeline> pipeline = Pipeline::Create(QuadSpecification(Framebuffer::Create(unblended)));
    for (const rhi::BlendState::RenderTarget& target : pipeline->GetHandle()->getDesc().renderState.blendState.targets)
        EXPECT_FALSE(target.blendEnable);

    FramebufferTextureSpecification invalid(ImageFormat::RGBA);
    invalid.BlendMode = FramebufferBlendMode(3);
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end the
    // test run; the pattern is matched against what the child writes to stderr.
    EXPECT_EXIT(Pipeline::Create(QuadSpecification(MakeTestFramebuffer({ invalid }))), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Renderer/Pipeline:[0-9]+\\) : Invalid blend mode 3");
}

TEST_F(PipelineTest, OtherFramebuffersGetOneUnblendedVariantEach)
{
    Ref<Framebuffer> target = MakeTestFramebuffer({ ImageFormat::RGBA });
    // Has the same single RGBA attachment as the first, so matching formats alone do not make the
    // pipeline reuse its main handle.
    Ref<Framebuffer> other = MakeTestFramebuffer({ ImageFormat::RGBA }, 16, 16, "Other");
    Ref<Pipeline> pipeline = Pipeline::Create(QuadSpecification(target));
    // The framebuffer the pipeline was specified with gets the main handle and adds no variant,
    // which is why the count below is 1 and not 2.
    EXPECT_EQ(pipeline->GetPipelineForFramebuffer(target->GetHandle()).Get(), pipeline->GetHandle());
    // Holding this handle also keeps the old variant alive past Invalidate, so the later
    // inequality cannot fail through a reused address.
    rhi::GraphicsPipelineHandle variant = pipeline->GetPipelineForFramebuffer(other->GetHandle());
    EXPECT_EQ(pipeline->GetPipelineForFramebuffer(other->GetHandle()), variant);
    EXPECT_EQ(pipeline->GetVariantCount(), 1u);
    EXPECT_FALSE(variant->getDesc().renderState.blendState.targets[0].blendEnable);
    // Invalidate has to drop the cached variants along with the main pipeline; a variant left
    // behind would still carry the old state.
    pipeline->Invalidate();
    EXPECT_EQ(pipeline->GetVariantCount(), 0u);
    EXPECT_NE(pipeline->GetPipelineForFramebuffer(other->GetHandle()), variant);
    EXPECT_EXIT(pipeline->GetPipelineForFramebuffer(nullptr), testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Renderer/Pipeline:");
}

TEST_F(PipelineTest, LineTopologiesAndWireframeTakeTheLineWidth)
{
    struct Case {
        PrimitiveTopology Topology;
        bool Wireframe, Dynamic;
        rhi::PrimitiveType Primitive;
    };
    // Line lists and wireframe triangles expect a dynamic width, filled fans and points do not.
    // Wireframe keeps the TriangleList primitive, so the width cannot be decided from the
    // primitive type alone.
    for (const Case& c : { Case { PrimitiveTopology::Lines, false, true, rhi::PrimitiveType::LineList },
                           Case { PrimitiveTopology::Triangles, true, true, rhi::PrimitiveType::TriangleList },
                           Case { PrimitiveTopology::TriangleFan, false, false, rhi::PrimitiveType::TriangleFan },
                           Case { PrimitiveTopology::Points, false, false, rhi::PrimitiveType::PointList } }) {
        PipelineSpecification specification = QuadSpecification(MakeTestFramebuffer({ ImageFormat::RGBA }));
        specification.Topology = c.Topology;
        specification.Wireframe = c.Wireframe;
        Ref<Pipeline> pipeline = Pipeline::Create(specification);
        EXPECT_EQ(pipeline->IsDynamicLineWidth(), c.Dynamic) << uint32_t(c.Topology);
        // Vulkan requires the width to be set before drawing with a pipeline that has it dynamic,
        // so the wrapper's answer and the device description must agree.
        EXPECT_EQ(pipeline->GetHandle()->getDesc().dynamicLineWidth, c.Dynamic) << uint32_t(c.Topology);
        EXPECT_EQ(pipeline->GetHandle()->getDesc().primType, c.Primitive) << uint32_t(c.Topology);
    }
}

// A pipeline the device refuses (here: a program without a vertex stage) says so once, naming the pipeline,
// its program and its target.
TEST_F(PipelineTest, APipelineTheDeviceRefusesNamesItsProgram)
{
    PipelineSpecification specification = QuadSpecification(MakeTestFramebuffer({ ImageFormat::RGBA }));
    specification.Shader = Renderer::GetShaderLibrary()->Get("LinearSample");
    specification.DebugName = "Broken";
    LogCapture log;
    Ref<Pipeline> pipeline = Pipeline::Create(specification);
    // Create still returns an object when the device refuses, so callers have to test the handle
    // before they draw.
    EXPECT_FALSE(pipeline->GetHandle());
    // Stops at the quote that opens the target's name, leaving that name free. The key is
    // zero-padded to ten characters including 0x, so 0x1a2b would be printed as 0x00001a2b.
    const std::string expected = fmt::format("Pipeline 'Broken' of program 'LinearSample' (key {:#010x}) for '", specification.Shader->GetHash());
    EXPECT_EQ(log.Count(expected), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("could not be made: what it draws is skipped")) << log.Text();
}

TEST_F(PipelineTest, ComputePipelinesBuildOnTheirShaderAndMapAccessToStates)
{
    Ref<PipelineCompute> pipeline = PipelineCompute::Create(Renderer::GetShaderLibrary()->Get("LinearSample"));
    ASSERT_TRUE(pipeline->GetHandle());
    EXPECT_EQ(pipeline->GetHandle()->getDesc().bindingLayouts.size(), 1u);
    EXPECT_EQ(pipeline->GetCommandBuffer()->GetDebugName(), "PipelineCompute");

    using S = rhi::ResourceStates;
    struct Case {
        uint32_t Access;
        S State;
    };
    // Access is a bit mask whose parts are mapped separately and joined: 0x600 is 0x200 | 0x400
    // and gives both depth states. An empty mask and 0x1 both come out as ShaderResource.
    for (const Case& c : { Case { 0, S::ShaderResource }, Case { 0x20 | 0x40, S::ShaderResource | S::UnorderedAccess },
                           Case { 0x100, S::RenderTarget }, Case { 0x600, S::DepthRead | S::DepthWrite },
                           Case { 0x1800, S::CopySource | S::CopyDest }, Case { 0x1, S::ShaderResource } })
        EXPECT_EQ(PipelineCompute::ResourceStateOfAccess(c.Access), c.State) << c.Access;
}

} // namespace
} // namespace Tovin::Testing
