/*
 * Runs small shader programs on Lavapipe, Mesa's software Vulkan driver, and compares the pixels
 * read back with values worked out on the CPU. The fixture names the shader pack and fetches
 * programs from it. Each test then records a command buffer, submits it, waits for the device to
 * go idle and reads the targets. One test covers the push words and instance placement of mesh
 * draws, the other a compute write followed by a draw that samples it.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer/LavapipeRenderer.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/StorageBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"

namespace Tovin::Testing {
namespace {

// The renderer over the tests' shader pack: the runtime's programs and the tests' own under Tests/.
class TestProgramsOnLavapipe : public RendererOnLavapipe {
protected:
    // googletest constructs the fixture before it calls SetUp, so the path is in place for
    // whatever the set-up reads from it.
    TestProgramsOnLavapipe() { m_ShaderPack = TV_TEST_SHADER_PACK_PATH; }

    // Loads by path but looks up by bare name: "PushWords" is loaded from "Tests/PushWords.glsl"
    // and then fetched as "PushWords", so the argument must be the file's stem.
    static Ref<Shader> Program(const char* name)
    {
        Renderer::GetShaderLibrary()->Load(std::string("Tests/") + name + ".glsl");
        return Renderer::GetShaderLibrary()->Get(name);
    }

    static std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes)
    {
        // Whole words only; up to three trailing bytes would be dropped. The copy avoids reading
        // the byte array through a pointer of another type.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
};

// A unit box around the origin: 8 corners, 12 triangles.
Ref<MeshSource> UnitBox()
{
    std::vector<Vertex> vertices(8);
    // The bits of the corner's index pick the sides: bit 0 for x, bit 1 for y, bit 2 for z. Corner
    // 5 (binary 101) is (0.5, -0.5, 0.5).
    for (uint32_t i = 0; i < 8; i++)
        vertices[i].Position = { i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f };
    // Two triangles a face, in the order z = -0.5, z = 0.5, y = -0.5, y = 0.5, x = -0.5, x = 0.5.
    // The indices rely on the corner numbering above.
    const std::vector<Index> triangles = { { 0, 2, 1 }, { 1, 2, 3 }, { 4, 5, 6 }, { 5, 7, 6 }, { 0, 1, 4 }, { 1, 5, 4 },
                                           { 2, 6, 3 }, { 3, 6, 7 }, { 0, 4, 2 }, { 2, 4, 6 }, { 1, 3, 5 }, { 3, 7, 5 } };
    return Ref<MeshSource>::Create(vertices, triangles, glm::mat4(1.0f));
}

// Two instanced box draws in one pass: the program places each instance at the slot its transform offset plus its
// instance index selects and writes the draw's push words, one per target. Slots 2-4 take the first draw, 5-7
// the skinned one; slots 0 and 1 stay clear, so a wrong offset or instance count shows as a box out of place.
TEST_F(TestProgramsOnLavapipe, MeshDrawsPushTheirWordsAndPlaceEachInstanceAtItsSlot)
{
    // kHalf is the slots' half-size of 0.125 in pixels: 0.125 * 64 / 2 = 4. It has to follow any
    // change to kSize or to that half-size.
    constexpr uint32_t kSize = 64, kSlots = 8, kHalf = 4; // each box 8 x 8 pixels
    FramebufferSpecification targetSpec;
    targetSpec.Width = targetSpec.Height = kSize;
    // Integer targets keep all 32 bits of a word; a float would round 0xFFFFFFFE. The word targets
    // come first, so that image i holds word i when they are read back.
    targetSpec.Attachments = { ImageFormat::RED32UI, ImageFormat::RED32UI, ImageFormat::RED32UI, ImageFormat::RED32UI,
                               ImageFormat::DEPTH32FSTENCIL8UINT };
    // Pixels that no box covers must read as zero, which is what the comparison expects of them.
    targetSpec.ClearColor = glm::vec4(0.0f);
    // Vulkan does not allow blending on integer colour formats.
    targetSpec.Blend = false;
    targetSpec.DebugName = "Words";
    Ref<Framebuffer> target = Framebuffer::Create(targetSpec);

    PipelineSpecification pipelineSpec;
    pipelineSpec.Shader = Program("PushWords");
    pipelineSpec.TargetFramebuffer = target;
    pipelineSpec.Layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Short4Snorm, "a_QTangent" },
                            { ShaderDataType::Float2, "a_TexCoord" } };
    pipelineSpec.DebugName = "PushWords";
    Ref<Pipeline> pipeline = Pipeline::Create(pipelineSpec);

    // Slot s: a 4 x 2 grid in clip space, half-size 1/8.
    std::array<glm::vec4, kSlots> slots;
    // The integer division s / 4 picks the row and s % 4 the column: slot 5 lies at x = -0.75 +
    // 0.5 = -0.25 and y = -0.5 + 1 = 0.5.
    for (uint32_t s = 0; s < kSlots; s++)
        slots[s] = { -0.75f + 0.5f * float(s % 4), -0.5f + float(s / 4), 0.125f, 0.0f };
    StorageBufferSpecification placementSpec;
    placementSpec.GPUOnly = false;
    placementSpec.DebugName = "Placements";
    Ref<StorageBufferSet> placements = Ref<StorageBufferSet>::Create(placementSpec, uint32_t(sizeof(slots)));
    // Each frame in flight has its own buffer. All get the same slots, so the result does not
    // depend on which frame the draws are recorded for.
    for (uint32_t frame = 0; frame < placements->GetFramesInFlight(); frame++)
        placements->GetAtFrame(frame)->SetData(nullptr, slots.data(), uint32_t(sizeof(slots)));
    Ref<MaterialPass> materialPass = MaterialPass::Create({ pipeline, "PushWords" });
    materialPass->SetInput("Placements", placements);
    ASSERT_TRUE(materialPass->Validate());
    materialPass->Bake();
    Ref<Material> material = Material::Create(pipelineSpec.Shader, "Words");
    Ref<RenderPass> pass = RenderPass::Create({ target, "Words" });

    struct Draw {
        uint32_t Offset, PassValue;
        bool Skinned;
        uint32_t Word2, Word3;
        std::array<uint32_t, 4> Expected;
    };
    // The first draw is not skinned, so its skinning words 7 and 9 must arrive as zeros. The
    // second is skinned and must pass 7 and 0xFFFFFFFE through unchanged.
    const Draw draws[] = { { 2, 0x2A, false, 7, 9, { 2, 0x2A, 0, 0 } }, { 5, 0xFFFFFFFF, true, 7, 0xFFFFFFFE, { 5, 0xFFFFFFFF, 7, 0xFFFFFFFE } } };
    Ref<MeshSource> box = UnitBox();
    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "Words");
    commands->Begin();
    Renderer::BeginRenderPass(commands, pass);
    Renderer::BindPassPipeline(commands, materialPass);
    for (const Draw& draw : draws) {
        MeshDrawParams params;
        params.MeshSource = box;
        params.TransformOffset = draw.Offset;
        params.InstanceCount = 3;
        params.IsSkinned = draw.Skinned;
        params.SkinningWord2 = draw.Word2;
        params.SkinningWord3 = draw.Word3;
        // This value stands for a draw that leaves the last argument out. The second word must
        // then still read 0xFFFFFFFF, which pins the default.
        if (draw.PassValue == 0xFFFFFFFF)
            Renderer::RenderMeshWithMaterial(commands, pipeline, params, material);
        else
            Renderer::RenderMeshWithMaterial(commands, pipeline, params, material, draw.PassValue);
    }
    Renderer::EndRenderPass(commands);
    commands->End();
    commands->Submit();
    // The targets are read only once the device has finished both draws.
    Device()->waitForIdle();

    std::array<std::vector<uint32_t>, 4> words;
    for (uint32_t i = 0; i < 4; i++) {
        // The last argument is the size of a texel in bytes. The size check below it guards the
        // indexing by y * kSize + x: 64 * 64 = 4096 words an image.
        words[i] = Words(ReadTightLevel(Device(), target->GetImage(i)->GetTexture(), 0, 0, 4));
        ASSERT_EQ(words[i].size(), size_t(kSize) * kSize);
    }
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            // Starts as the clear value and stays so for the gaps between boxes and for slots 0
            // and 1, which belong to no draw.
            std::array<uint32_t, 4> expected {};
            for (uint32_t s = 0; s < kSlots; s++) {
                // Clip-space y points up on the renderer's targets: row 0 is y = 1.
                const float cx = (slots[s].x + 1.0f) * 0.5f * kSize, cy = (1.0f - slots[s].y) * 0.5f * kSize;
                // Tests pixel centres. Slot 2 has cx = 40, so column 36 (centre 36.5, 3.5 away) is
                // inside and column 35 (4.5 away) outside. No centre lies exactly on an edge, so
                // the rasteriser's rule for edges does not matter.
                if (std::abs(x + 0.5f - cx) < kHalf && std::abs(y + 0.5f - cy) < kHalf)
                    for (const Draw& draw : draws)
                        if (s >= draw.Offset && s < draw.Offset + 3)
                            expected = draw.Expected;
            }
            for (uint32_t i = 0; i < 4; i++)
                ASSERT_EQ(words[i][y * kSize + x], expected[i]) << "word " << i << " at pixel " << x << ", " << y;
        }
}

// A compute program writes a storage image through its material; a quad then samples that image onto a target.
TEST_F(TestProgramsOnLavapipe, ADrawSamplesTheImageAComputeProgramWrote)
{
    constexpr uint32_t kSize = 16;
    ImageSpecification imageSpec;
    imageSpec.Width = imageSpec.Height = kSize;
    imageSpec.Format = ImageFormat::RGBA;
    imageSpec.Usage = ImageUsage::Storage;
    imageSpec.DebugName = "Pattern";
    Ref<Image2D> image = Ref<Image2D>::Create(imageSpec);
    image->Invalidate();

    Ref<Shader> writer = Program("WritePattern");
    Ref<ComputePass> computePass = ComputePass::Create({ PipelineCompute::Create(writer), "WritePattern" });
    Ref<Material> writeMaterial = Material::Create(writer, "WritePattern");
    writeMaterial->SetImage("o_Pattern", image);

    FramebufferSpecification targetSpec;
    targetSpec.Width = targetSpec.Height = kSize;
    targetSpec.Attachments = { ImageFormat::RGBA };
    targetSpec.DebugName = "Sampled";
    Ref<Framebuffer> target = Framebuffer::Create(targetSpec);
    Ref<Pipeline> pipeline = TexturePassPipeline(target);
    Ref<Material> sampleMaterial = Material::Create(pipeline->GetShader(), "Sample");
    sampleMaterial->SetImage("u_Texture", image);
    // Target and image are both 16 x 16, so with point sampling each pixel shows one texel
    // unmixed.
    sampleMaterial->Set("u_Sampler", Renderer::GetPointSampler());

    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "ComputeThenDraw");
    commands->Begin();
    const float blue = 0.5f;
    Renderer::BeginComputePass(commands, computePass);
    // 16 / 8 = 2 groups on each axis, which counts on groups of 8 x 8 texels. The blue value
    // travels as the pass's push data.
    Renderer::DispatchCompute(commands, computePass, writeMaterial, { kSize / 8, kSize / 8, 1 }, Buffer(&blue, sizeof(blue)));
    Renderer::EndComputePass(commands, computePass);
    // Recorded after the compute pass has ended, so that the quad samples the finished pattern.
    Renderer::BeginRenderPass(commands, RenderPass::Create({ target, "Sample" }));
    Renderer::BindPassPipeline(commands, MaterialPass::Create({ pipeline, "Sample" }));
    Renderer::SubmitFullscreenQuad(commands, pipeline, sampleMaterial);
    Renderer::EndRenderPass(commands);
    commands->End();
    commands->Submit();
    Device()->waitForIdle();

    const std::vector<uint8_t> picture = ReadTightLevel(Device(), target->GetImage(0)->GetTexture(), 0, 0, 4);
    ASSERT_EQ(picture.size(), size_t(kSize) * kSize * 4);
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            // Red grows with x and green with y, so a flipped or transposed picture fails. Blue is
            // the pushed 0.5, and 0.5 * 255 = 127.5 may round either way, hence the tolerance of
            // 1.
            const int expected[4] = { int(x * 16), int(y * 16), 128, 255 };
            for (int c = 0; c < 4; c++)
                ASSERT_NEAR(int(picture[(y * kSize + x) * 4 + c]), expected[c], 1) << "pixel " << x << ", " << y << " channel " << c;
        }
}

} // namespace
} // namespace Tovin::Testing
