/*
 * Exercises the scene renderer's shader programs on a device, from bare pipeline creation up to
 * computed results that are read back. The base fixture owns the framebuffers and textures, and
 * its test turns each listed program into a pipeline and compares the collected reports with an
 * empty list. Two fixtures derive from it: one dispatches light culling over a synthetic depth
 * image and decodes the per-tile lists, the other draws a quad through a depth pre-pass and a
 * geometry pass and samples the colour. Both mirror shader buffers with CPU structs and byte
 * offsets, so a change of layout in a shader has to be repeated here.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/packing.hpp>

#include "Renderer/ShaderPackGpuFixture.h"
#include "Tovin/RHI/Pipeline.h"

namespace Tovin::Testing {
namespace {

// The vertex layouts of the scene renderer's pipelines, as its pipelines lay them out (a location per element,
// the bone influences in buffer 1).
enum class Layout { Mesh, Skinned, Quad };

// The numbers after each format are array size, buffer index, byte offset and stride. The offsets
// are running sums of the element sizes, so inserting an element moves all that follow it in the
// same buffer and changes the stride on every entry of that buffer.
std::vector<rhi::VertexAttributeDesc> Attributes(Layout layout)
{
    // 12 bytes of position and 8 of texture coordinates make the stride of 20.
    if (layout == Layout::Quad)
        return { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 20 }, { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 12, 20 } };
    // Position takes 12 bytes, the four 16-bit snorm values 8 and the texture coordinates 8, which
    // gives offsets 0, 12 and 20 and a stride of 28. The Vertex struct in MeshPassesGPUTest::Draw
    // is packed the same way and has to change with this list.
    std::vector<rhi::VertexAttributeDesc> attributes = { { "a_Position", rhi::Format::RGB32_FLOAT, 1, 0, 0, 28 },
                                                         { "a_QTangent", rhi::Format::RGBA16_SNORM, 1, 0, 12, 28 },
                                                         { "a_TexCoord", rhi::Format::RG32_FLOAT, 1, 0, 20, 28 } };
    if (layout == Layout::Skinned) {
        // The influences come from buffer 1 with their own stride of 32, four 32-bit integers
        // followed by four floats. The mesh entries in buffer 0 are therefore identical for static
        // and skinned geometry.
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
// The formats and their order match the colour, normals and surface attachments that
// MeshPassesGPUTest::Draw builds for its geometry pass.
const Target kGeometry { { rhi::Format::RGBA16_FLOAT, rhi::Format::RGBA16_FLOAT, rhi::Format::RGBA8_UNORM }, true };
const Target kColorDepth { { rhi::Format::RGBA16_FLOAT }, true };
const Target kColor { { rhi::Format::RGBA16_FLOAT }, false };
const Target kSmaaEdges { { rhi::Format::RG8_UNORM }, true };

// Pipeline creation under the validation layer: each graphics program over the vertex layout and the target of
// every pipeline the scene renderer makes on it, each compute program as a compute pipeline. A vertex input the
// layout lacks, an attribute the program does not take, a colour output without an attachment, or a capability
// the device does not enable is a report, and fails the test.
class SceneRendererProgramsGPUTest : public ShaderPackGpuTest {
protected:
    void TearDown() override
    {
        // Members of the fixture would otherwise live until its destructor, which gtest runs after
        // TearDown. Clearing them here drops these references before the base class takes down its
        // own state. The framebuffers go first because they were built on the textures.
        m_Framebuffers.clear();
        m_Textures.clear();
        ShaderPackGpuTest::TearDown();
    }

    rhi::IFramebuffer* Framebuffer(const Target& target)
    {
        const std::string key = std::to_string(target.Colors.size()) + (target.Depth ? "d" : "");
        if (auto it = m_Framebuffers.find(key); it != m_Framebuffers.end())
            return it->second;
        rhi::FramebufferDesc desc;
        // Nothing is rendered into these attachments, they only serve pipeline creation, so 4 x 4
        // texels are enough. Each handle is also kept in m_Textures until TearDown.
        for (rhi::Format format : target.Colors)
            desc.addColorAttachment(m_Textures.emplace_back(MakeTexture(format, 4, 4, "Color", true)));
        if (target.Depth)
            desc.setDepthAttachment(m_Textures.emplace_back(MakeTexture(rhi::Format::D32S8, 4, 4, "Depth", true)));
        // The map keeps the owning handle, so the raw pointer handed to the caller stays valid
        // until TearDown clears the map.
        return m_Framebuffers[key] = m_Device->createFramebuffer(desc);
    }

    // Also holds the textures that MeshPassesGPUTest::Draw makes, whose raw pointers rely on this
    // vector for their lifetime. Growth of the vector moves the handles, not the textures they
    // refer to.
    std::vector<rhi::TextureHandle> m_Textures;
    std::map<std::string, rhi::FramebufferHandle> m_Framebuffers;
};

TEST_F(SceneRendererProgramsGPUTest, EveryPipelineOverItsProgramIsCreatedWithoutAReport)
{
    // One row per pipeline. Program serves both as the key for the shader path and as the label in
    // failure messages, and Into points at the constants at namespace scope.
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
        { "SceneComposite-AODebug", Layout::Quad, &kColorDepth },
        { "SceneComposite-NoDirt", Layout::Quad, &kColorDepth },
        { "DOF", Layout::Quad, &kColorDepth },
        { "EdgeDetection", Layout::Quad, &kColorDepth },
        { "SSR-Composite", Layout::Quad, &kColor },
        { "AO-Composite", Layout::Quad, &kColor },
        { "AO-Composite-BentNormals", Layout::Quad, &kColor },
        { "AO-Composite-HalfRes", Layout::Quad, &kColor },
        { "JumpFlood_Init", Layout::Quad, &kColor },
        { "JumpFlood_Pass", Layout::Quad, &kColor },
        { "JumpFlood_Composite", Layout::Quad, &kColor },
        { "SMAA-EdgePass", Layout::Quad, &kSmaaEdges },
        { "SMAA-WeightsPass", Layout::Quad, &kColorDepth },
        { "SMAA-BlendPass", Layout::Quad, &kColorDepth },
    };
    // Lists just the programs of the table above that live in the PostProcessing folder. A new
    // post-processing row needs an entry here as well, or its path resolves to the shader root.
    const std::map<std::string, std::string> paths = {
        { "SceneComposite", "PostProcessing/SceneComposite.glsl" }, { "SceneComposite-AODebug", "PostProcessing/SceneComposite-AODebug.glsl" },
        { "SceneComposite-NoDirt", "PostProcessing/SceneComposite-NoDirt.glsl" }, { "DOF", "PostProcessing/DOF.glsl" },
        { "EdgeDetection", "PostProcessing/EdgeDetection.glsl" },   { "SSR-Composite", "PostProcessing/SSR-Composite.glsl" },
        { "AO-Composite", "PostProcessing/AO-Composite.glsl" },
        { "AO-Composite-BentNormals", "PostProcessing/AO-Composite-BentNormals.glsl" },
        { "AO-Composite-HalfRes", "PostProcessing/AO-Composite-HalfRes.glsl" },           { "SMAA-EdgePass", "PostProcessing/SMAA-EdgePass.glsl" },
        { "SMAA-WeightsPass", "PostProcessing/SMAA-WeightsPass.glsl" }, { "SMAA-BlendPass", "PostProcessing/SMAA-BlendPass.glsl" },
    };
    // "DOF" is in the map and becomes Resources/Shaders/PostProcessing/DOF.glsl, while "Grid" is
    // not and falls back to Resources/Shaders/Grid.glsl.
    auto pathOf = [&](const std::string& program) {
        auto it = paths.find(program);
        return "Resources/Shaders/" + (it != paths.end() ? it->second : program + ".glsl");
    };
    for (const Graphics& g : graphics) {
        // Adds the program's name to any failure raised in this iteration, since the assertions
        // below read the same for each row.
        SCOPED_TRACE(g.Program);
        Ref<VulkanShader> shader = Load(pathOf(g.Program));
        // A program that fails to load ends the whole test here, so later rows and the compute
        // programs are not tried. The checks on the pipeline and the reports use EXPECT and let
        // the loop go on.
        ASSERT_TRUE(shader);
        rhi::GraphicsPipelineDesc desc;
        desc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
        desc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
        const std::vector<rhi::VertexAttributeDesc> attributes = Attributes(g.VertexLayout);
        // Takes the vertex shader along with the attributes, so desc.VS has to be filled in before
        // this line.
        desc.inputLayout = m_Device->createInputLayout(attributes.data(), uint32_t(attributes.size()), desc.VS);
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
        EXPECT_TRUE(m_Device->createGraphicsPipeline(desc, Framebuffer(*g.Into)));
        // Checked inside the loop so that a report is printed under the trace of the program being
        // built. Comparing with an empty vector, instead of testing for emptiness, makes gtest
        // print the report texts on failure.
        EXPECT_EQ(TakeReports(), std::vector<std::string> {});
    }

    // These names carry their folder and extension because one of them is an .hlsl source, so
    // pathOf, which appends .glsl, does not fit. There is no vertex layout or target to pair them
    // with.
    for (const char* program : { "LightCulling.glsl", "HZB.glsl", "HZB-FirstPass.glsl", "Pre-Integration.glsl",
                                 "PostProcessing/Pre-Convolution.glsl", "PostProcessing/SSR.glsl", "PostProcessing/Bloom.glsl",
                                 "PostProcessing/BloomBlur.glsl", "PostProcessing/BloomUpsample.glsl", "PostProcessing/BloomTail.glsl",
                                 "PostProcessing/BloomTail3.glsl", "PostProcessing/GTAO-PrefilterDepths.glsl",
                                 "PostProcessing/GTAO-PrefilterDepths-Atlas.glsl",
                                 "PostProcessing/GTAO.hlsl", "PostProcessing/GTAO-SquaredSteps.glsl", "PostProcessing/GTAO-HalfRes.glsl",
                                 "PostProcessing/GTAO-Denoise.glsl",
                                 "PostProcessing/GTAO-Denoise-BentNormals.glsl",
                                 "PostProcessing/SMAA-EdgeDetection.glsl",
                                 "PostProcessing/SMAA-BlendAndResolve.glsl" }) {
        SCOPED_TRACE(program);
        Ref<VulkanShader> shader = Load(std::string("Resources/Shaders/") + program);
        ASSERT_TRUE(shader);
        rhi::ComputePipelineDesc desc;
        desc.CS = shader->GetShaderHandle();
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
        EXPECT_TRUE(m_Device->createComputePipeline(desc));
        EXPECT_EQ(TakeReports(), std::vector<std::string> {});
    }
}

// Light culling over a 64 x 32 depth image whose left half is a wall at view depth 5 and whose right half nothing
// covers, seen by a camera at the origin looking down -Z (90 degrees high, reversed depth): 5 x 3 tiles, the last
// column and row past the image.
class LightCullingGPUTest : public SceneRendererProgramsGPUTest {
protected:
    // With tiles of 16 pixels the image covers 64 / 16 = 4 columns and 32 / 16 = 2 rows. The
    // counts are one higher in each direction, so column 4 and row 2 lie wholly outside the image
    // and must come back empty.
    static constexpr uint32_t kWidth = 64, kHeight = 32, kTilesX = 5, kTilesY = 3;

    // Uploaded byte for byte, so the order and size of the fields are part of the shader
    // interface. Each vec3 is followed by a 4-byte scalar that fills its 16-byte slot, which
    // brings the struct to 48 bytes with no padding.
    struct PointLight {
        glm::vec3 Position;
        float Intensity = 1;
        glm::vec3 Radiance { 1 };
        float MinRadius = 0, Radius = 1, Falloff = 1, LightSize = 0;
        uint32_t CastShadows = 0;
    };
    // Copied raw like PointLight, with a scalar after each vec3, for a total of 80 bytes. The
    // defaults let a test give just a position and a direction.
    struct SpotLight {
        glm::vec3 Position;
        float Intensity = 1;
        glm::vec3 Direction;
        float AngleAttenuation = 1;
        glm::vec3 Radiance { 1 };
        float Range = 10, Angle = 30, Falloff = 1;
        int32_t ShadowIndex = -1;
        uint32_t Flags = 0, ShadowCandidate = 0;
        float AtlasX = 0, AtlasY = 0, AtlasScale = 1;
    };

    // The tile lists, tile by tile in row order.
    std::vector<std::vector<uint16_t>> Cull(const std::vector<PointLight>& points, const std::vector<SpotLight>& spots)
    {
        Ref<VulkanShader> shader = Load("Resources/Shaders/LightCulling.glsl");
        EXPECT_TRUE(shader);
        // gtest's ASSERT macros need a function returning void, so this helper records the failure
        // with EXPECT and returns an empty list. The callers' ASSERT_EQ on the number of tiles
        // then stops the test before it indexes into nothing.
        if (!shader)
            return {};
        // The scene camera's reversed perspective projection, near 0.1, far 100.
        const float n = 0.1f, f = 100.0f;
        // With w = -z, a point at view distance d gets depth n(f - d) / (d(f - n)): 1 at the near
        // plane, 0 at the far plane. The vertical scale of 1 means 90 degrees, and the horizontal
        // scale of 32 / 64 = 0.5 accounts for the aspect ratio.
        glm::mat4 projection(0.0f);
        projection[0][0] = float(kHeight) / float(kWidth);
        projection[1][1] = 1.0f;
        projection[2][3] = -1.0f;
        projection[2][2] = n / (f - n);
        projection[3][2] = -(n * f) / (n - f);
        struct {
            glm::mat4 Matrices[6];
            glm::vec2 Pairs[4];
        } camera {};
        // The six slots hold view-projection, its inverse, projection, its inverse, view and its
        // inverse, the order that MeshPassesGPUTest::Draw spells out. With the camera at the
        // origin the view is the identity, so the first two pairs are equal.
        camera.Matrices[0] = projection;
        camera.Matrices[1] = glm::inverse(projection);
        camera.Matrices[2] = projection;
        camera.Matrices[3] = glm::inverse(projection);
        camera.Matrices[4] = camera.Matrices[5] = glm::mat4(1.0f);
        // Texel size and dimensions of the full image, then the same two pairs for half
        // resolution: 2 / 64 = 1 / 32 for a width of 32.
        const glm::vec2 screen[4] = { { 1.0f / kWidth, 1.0f / kHeight }, { kWidth, kHeight }, { 2.0f / kWidth, 2.0f / kHeight },
                                      { kWidth / 2, kHeight / 2 } };
        // Depth after the perspective divide does not depend on x or y, so one point on the axis
        // serves for the whole wall. At distance 5 it is 0.1 * 95 / (5 * 99.9), about 0.019.
        const glm::vec4 wall = projection * glm::vec4(0, 0, -5, 1);
        // Reversed depth puts the far plane at 0, so the texels left at this fill value count as
        // not covered by any geometry.
        std::vector<float> depth(kWidth * kHeight, 0.0f);
        for (uint32_t y = 0; y < kHeight; y++)
            for (uint32_t x = 0; x < kWidth / 2; x++)
                depth[y * kWidth + x] = wall.z / wall.w;
        // Each buffer has a 16-byte header followed by room for 1024 lights, all zero at first.
        // The light count goes into the first 4 bytes and the array starts at byte 16, the
        // alignment that a struct holding a vec3 has in shader buffers. The copies below are not
        // clamped, so a test may pass at most 1024 lights of a kind.
        std::vector<uint8_t> pointBytes(16 + 1024 * sizeof(PointLight)), spotBytes(16 + 1024 * sizeof(SpotLight));
        const uint32_t pointCount = uint32_t(points.size()), spotCount = uint32_t(spots.size());
        std::memcpy(pointBytes.data(), &pointCount, 4);
        std::memcpy(pointBytes.data() + 16, points.data(), points.size() * sizeof(PointLight));
        std::memcpy(spotBytes.data(), &spotCount, 4);
        std::memcpy(spotBytes.data() + 16, spots.data(), spots.size() * sizeof(SpotLight));

        // Anything that is not a constant buffer gets raw views and UAV access, including those
        // bound read-only. Only the result list asks for CPU read access, which lets it be mapped
        // directly after the dispatch.
        auto buffer = [&](size_t size, const char* name, bool constant, bool read) {
            rhi::BufferDesc desc;
            desc.byteSize = size;
            desc.debugName = name;
            desc.isConstantBuffer = constant;
            desc.canHaveUAVs = desc.canHaveRawViews = !constant;
            desc.cpuAccess = read ? rhi::CpuAccessMode::Read : rhi::CpuAccessMode::None;
            return m_Device->createBuffer(desc);
        };
        // A tile occupies 33 16-bit words, its count and 32 entries, which is 66 bytes. Fifteen
        // tiles take 990 bytes.
        const size_t listBytes = kTilesX * kTilesY * 66;
        rhi::BufferHandle cameraBuffer = buffer(sizeof(camera), "Camera", true, false);
        rhi::BufferHandle screenBuffer = buffer(sizeof(screen), "ScreenData", true, false);
        rhi::BufferHandle pointBuffer = buffer(pointBytes.size(), "PointLightData", false, false);
        rhi::BufferHandle spotBuffer = buffer(spotBytes.size(), "SpotLightData", false, false);
        // Room for a single 4 x 4 float matrix. It gives binding 11 of the set something to point
        // at, and no contents are written to it.
        rhi::BufferHandle boneBuffer = buffer(64, "BoneTransforms", false, false);
        rhi::BufferHandle lists = buffer(listBytes, "VisibleLightIndices", false, true);
        rhi::TextureHandle depthImage = MakeTexture(rhi::Format::R32_FLOAT, kWidth, kHeight, "PreDepth");
        const auto& layouts = shader->GetBindingLayouts();
        // The bindings below all belong to set 1. Set 0 has no items, but it still gets an empty
        // binding set so that the resources land at the right index.
        EXPECT_EQ(layouts.size(), 2u);
        rhi::BindingSetHandle frame = m_Device->createBindingSet(
            rhi::BindingSetDesc()
                .addItem(rhi::BindingSetItem::ConstantBuffer(0, cameraBuffer))
                .addItem(rhi::BindingSetItem::ConstantBuffer(1, screenBuffer))
                .addItem(rhi::BindingSetItem::RawBuffer_SRV(5, pointBuffer))
                .addItem(rhi::BindingSetItem::RawBuffer_SRV(6, spotBuffer))
                .addItem(rhi::BindingSetItem::RawBuffer_UAV(8, lists))
                .addItem(rhi::BindingSetItem::RawBuffer_SRV(11, boneBuffer))
                .addItem(rhi::BindingSetItem::Texture_SRV(16, depthImage)),
            layouts[1]);
        rhi::BindingSetHandle empty = m_Device->createBindingSet(rhi::BindingSetDesc(), layouts[0]);
        rhi::ComputePipelineDesc desc;
        desc.CS = shader->GetShaderHandle();
        for (const rhi::BindingLayoutHandle& layout : layouts)
            desc.bindingLayouts.push_back(layout);
        rhi::ComputePipelineHandle pipeline = m_Device->createComputePipeline(desc);
        EXPECT_TRUE(frame && empty && pipeline);
        if (!frame || !empty || !pipeline)
            return {};
        Run([&](rhi::ICommandList* list) {
            list->writeBuffer(cameraBuffer, &camera, sizeof(camera));
            list->writeBuffer(screenBuffer, screen, sizeof(screen));
            list->writeBuffer(pointBuffer, pointBytes.data(), pointBytes.size());
            list->writeBuffer(spotBuffer, spotBytes.data(), spotBytes.size());
            list->writeTexture(depthImage, 0, 0, depth.data(), 0);
            rhi::ComputeState state;
            state.pipeline = pipeline;
            // The order follows desc.bindingLayouts: the empty set for index 0, then the frame's
            // resources for index 1.
            state.bindings.push_back(empty);
            state.bindings.push_back(frame);
            list->setComputeState(state);
            // One thread group per tile, including the column and the row beyond the image.
            list->dispatch(kTilesX, kTilesY);
        });
        const auto* words = static_cast<const uint16_t*>(m_Device->mapBuffer(lists, rhi::CpuAccessMode::Read));
        std::vector<std::vector<uint16_t>> tiles;
        // Tile t begins at word t * 33 with its count, and its entries start one word later. For
        // tile 6, which is column 1 of row 1, the count is word 198 and the entries start at word
        // 199.
        for (uint32_t t = 0; t < kTilesX * kTilesY; t++)
            tiles.emplace_back(words + t * 33 + 1, words + t * 33 + 1 + std::min<uint16_t>(words[t * 33], 33));
        m_Device->unmapBuffer(lists);
        return tiles;
    }

    static bool Has(const std::vector<uint16_t>& tile, uint16_t entry) { return std::find(tile.begin(), tile.end(), entry) != tile.end(); }
    // Row-major index, matching the order in which Cull returns the tiles: Tile(1, 1) is 1 * 5 + 1
    // = 6.
    static uint32_t Tile(uint32_t x, uint32_t y) { return y * kTilesX + x; }
};

TEST_F(LightCullingGPUTest, FilesTheLightsThatReachEachTilesDepthRange)
{
    // 0 just in front of the wall over tile column 1, rows 0 and 1; 1 far behind it; 2 where nothing is drawn;
    // spot 0 above column 0, its cone opening along -Z into the wall.
    const std::vector<PointLight> points = { { .Position = { -2.5f, 0, -5 } }, { .Position = { -2.5f, 0, -50 } },
                                             { .Position = { 5, 0, -5 } } };
    // On the wall, column 0 spans view x from -10 to -5, so the spot at -7.5 is centred on it, 3
    // units in front. The direction vector points back towards +Z, opposite to the way the cone
    // opens.
    const std::vector<SpotLight> spots = { { .Position = { -7.5f, 0, -2 }, .Direction = { 0, 0, 1 } } };
    const std::vector<std::vector<uint16_t>> tiles = Cull(points, spots);
    ASSERT_EQ(tiles.size(), size_t(kTilesX * kTilesY));
    // The high bit marks an entry as a spot light and the remaining bits hold its index, so this
    // is spot 0. Without the bit it would read the same as point light 0.
    const uint16_t spot = 0x8000;
    // Compares the whole list, so a stray point light in column 0 fails as well. In column 1 only
    // the two point lights are looked up.
    EXPECT_EQ(tiles[Tile(0, 0)], std::vector<uint16_t> { spot });
    EXPECT_EQ(tiles[Tile(0, 1)], std::vector<uint16_t> { spot });
    for (uint32_t y : { 0u, 1u }) {
        EXPECT_TRUE(Has(tiles[Tile(1, y)], 0)) << y;
        EXPECT_FALSE(Has(tiles[Tile(1, y)], 1)) << y;
    }
    for (uint32_t y = 0; y < kTilesY; y++)
        for (uint32_t x = 0; x < kTilesX; x++)
            if (x >= 2 || y == 2)
                EXPECT_TRUE(tiles[Tile(x, y)].empty()) << x << "," << y << ": nothing drawn there";
}

TEST_F(LightCullingGPUTest, KeepsTheFirst32LightsOfATile)
{
    // Forty copies of the light that reaches column 1 in the previous test, eight more than a tile
    // can list.
    const std::vector<PointLight> points(40, PointLight { .Position = { -2.5f, 0, -5 } });
    const std::vector<std::vector<uint16_t>> tiles = Cull(points, {});
    ASSERT_EQ(tiles.size(), size_t(kTilesX * kTilesY));
    EXPECT_EQ(tiles[Tile(1, 0)].size(), 32u);
    // Confirms that each kept entry is a valid point light index without the spot bit. Which 32 of
    // the 40 survive, and in what order, is not checked.
    for (uint16_t entry : tiles[Tile(1, 0)])
        EXPECT_LT(entry, 40u);
    // The light covers roughly pixels 21 to 27, clear of column 0, which ends at pixel 15. An
    // entry here would mean that the overfull list next to it had spilled over.
    EXPECT_TRUE(tiles[Tile(0, 0)].empty());
}

// One quad facing a camera at (0, 0, 3), drawn as the frame draws it: the depth pre-pass, then the geometry pass
// with depth Equal, lit by a sun behind the camera whose one cascade sees the quad. The shadow map holds `shadow`
// everywhere: 1 (cleared, nothing casts) or 0 (an occluder in front of everything).
class MeshPassesGPUTest : public SceneRendererProgramsGPUTest {
protected:
    static constexpr uint32_t kSize = 16;

    // Creates the buffer at once but defers the upload, because writes need a command list and
    // that exists only inside Run. The pending write is appended to `writes`, and the caller has
    // to replay it before the first draw.
    rhi::BufferHandle Buffer(const void* data, size_t size, const char* name, bool constant, std::vector<std::function<void(rhi::ICommandList*)>>& writes)
    {
        rhi::BufferDesc desc;
        desc.byteSize = size;
        desc.debugName = name;
        desc.isConstantBuffer = constant;
        desc.canHaveUAVs = desc.canHaveRawViews = !constant;
        rhi::BufferHandle buffer = m_Device->createBuffer(desc);
        std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // The lambda holds its own copy of the bytes and a reference to the buffer, so the source
        // data need not outlive this call.
        writes.push_back([buffer, bytes](rhi::ICommandList* list) { list->writeBuffer(buffer, bytes.data(), bytes.size()); });
        return buffer;
    }

    // The scene colour (red channel) at the quad's centre and at a corner nothing covers.
    std::pair<float, float> Draw(float shadow)
    {
        Ref<VulkanShader> depthShader = Load("Resources/Shaders/PreDepth.glsl");
        Ref<VulkanShader> pbrShader = Load("Resources/Shaders/TovinPBR_Static.glsl");
        EXPECT_TRUE(depthShader && pbrShader);
        if (!depthShader || !pbrShader)
            return {};
        std::vector<std::function<void(rhi::ICommandList*)>> writes;

        // The quad's four vertices (28 bytes: position, tangent frame quaternion as 16-bit snorm, uv).
        struct Vertex {
            float Position[3];
            int16_t Frame[4];
            float TexCoord[2];
        };
        // Each frame is the quaternion (0, 0, 0, 1), no rotation, with 32767 being 1.0 in 16-bit
        // snorm.
        const Vertex vertices[] = { { { -1, -1, 0 }, { 0, 0, 0, 32767 }, { 0, 1 } }, { { 1, -1, 0 }, { 0, 0, 0, 32767 }, { 1, 1 } },
                                    { { 1, 1, 0 }, { 0, 0, 0, 32767 }, { 1, 0 } },   { { -1, 1, 0 }, { 0, 0, 0, 32767 }, { 0, 0 } } };
        // Both triangles run counterclockwise as seen from the camera at +Z, in line with
        // frontCounterClockwise in the pipelines below.
        const uint32_t indices[] = { 0, 1, 2, 2, 3, 0 };
        rhi::BufferHandle vertexBuffer = MakeBuffer(vertices, sizeof(vertices), "Quad", true, false);
        rhi::BufferHandle indexBuffer = MakeBuffer(indices, sizeof(indices), "QuadIndices", false, true);

        glm::mat4 projection(0.0f);
        const float n = 0.1f, f = 100.0f;
        projection[0][0] = projection[1][1] = 1.0f;
        projection[2][3] = -1.0f;
        projection[2][2] = n / (f - n);
        projection[3][2] = -(n * f) / (n - f);
        const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -3));
        struct {
            glm::mat4 Matrices[6];
            glm::vec2 Pairs[4];
        } camera {};
        // The view is not the identity here, so the combined and the plain projection matrices
        // differ and each needs its own inverse.
        camera.Matrices[0] = projection * view;
        camera.Matrices[1] = glm::inverse(camera.Matrices[0]);
        camera.Matrices[2] = projection;
        camera.Matrices[3] = glm::inverse(projection);
        camera.Matrices[4] = view;
        camera.Matrices[5] = glm::inverse(view);
        struct {
            glm::vec3 Direction;
            float ShadowAmount;
            glm::vec3 Radiance;
            float Intensity;
            glm::vec3 CameraPosition;
            // Direction points from the quad towards the sun on the camera's side, and
            // CameraPosition has to agree with the translation of -3 in the view matrix. The last
            // value, the environment intensity, is 0: the shadowed case expects almost black, so
            // the white cube map must not add light.
            float EnvironmentIntensity;
        } scene { { 0, 0, 1 }, 1, { 1, 1, 1 }, 3, { 0, 0, 3 }, 0 };
        struct {
            glm::vec4 Splits;
            uint32_t Values[11];
        } renderer { glm::vec4(-1000.0f), {} };
        // All four cascades share one matrix and every layer of the cascade image is cleared to
        // one value, so the result does not hinge on which cascade is picked. From z = 5 the quad
        // gets depth (5 - 0.1) / (10 - 0.1), about 0.49, between the two shadow values of 0 and 1.
        // This projection is not reversed, unlike the camera's.
        glm::mat4 cascades[4];
        for (glm::mat4& cascade : cascades)
            cascade = glm::orthoRH_ZO(-2.f, 2.f, -2.f, 2.f, 0.1f, 10.f) * glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
        // The zeroed header means a light count of 0, so the sun is the only light. The 66 bytes
        // of `tiles` are a single empty tile list, enough for a 16 x 16 image.
        std::vector<uint8_t> lights(16 + 1024 * 80, 0), spotShadows(65536, 0), tiles(66, 0);
        // The first three rows of an identity transform, four floats each, for the one instance.
        // It leaves the quad at the origin.
        const float rows[12] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0 };
        const uint32_t objects[1] = { 0 };
        const rhi::BufferHandle cameraBuffer = Buffer(&camera, sizeof(camera), "Camera", true, writes);
        const rhi::BufferHandle sceneBuffer = Buffer(&scene, sizeof(scene), "SceneData", true, writes);
        const rhi::BufferHandle rendererBuffer = Buffer(&renderer, 60, "RendererData", true, writes);
        const rhi::BufferHandle shadowBuffer = Buffer(cascades, sizeof(cascades), "ShadowData", true, writes);
        // The zeroed bytes are shared with the spot buffer, but point lights take 48 bytes each:
        // 16 + 1024 * 48 = 49168.
        const rhi::BufferHandle pointBuffer = Buffer(lights.data(), 49168, "PointLightData", false, writes);
        const rhi::BufferHandle spotBuffer = Buffer(lights.data(), lights.size(), "SpotLightData", false, writes);
        const rhi::BufferHandle spotShadowBuffer = Buffer(spotShadows.data(), spotShadows.size(), "SpotShadowData", false, writes);
        const rhi::BufferHandle tileBuffer = Buffer(tiles.data(), tiles.size(), "VisibleLightIndices", false, writes);
        const rhi::BufferHandle instanceBuffer = Buffer(rows, sizeof(rows), "InstanceTransforms", false, writes);
        const rhi::BufferHandle objectBuffer = Buffer(objects, sizeof(objects), "ObjectIndexes", false, writes);

        auto texture = [&](rhi::Format format, rhi::TextureDimension dimension, uint32_t size, uint32_t layers, const char* name) {
            rhi::TextureDesc desc;
            desc.width = desc.height = size;
            desc.arraySize = layers;
            desc.format = format;
            desc.dimension = dimension;
            desc.debugName = name;
            // The D32 images get their contents from a depth clear and so are made as render
            // targets. The colour ones are filled through writeTexture.
            desc.isRenderTarget = format == rhi::Format::D32;
            return m_Textures.emplace_back(m_Device->createTexture(desc));
        };
        rhi::ITexture* white = texture(rhi::Format::RGBA8_UNORM, rhi::TextureDimension::Texture2D, 1, 1, "White");
        rhi::ITexture* cube = texture(rhi::Format::RGBA8_UNORM, rhi::TextureDimension::TextureCube, 1, 6, "Environment");
        rhi::ITexture* cascadeImage = texture(rhi::Format::D32, rhi::TextureDimension::Texture2DArray, 8, 2, "ShadowCascades");
        rhi::ITexture* atlas = texture(rhi::Format::D32, rhi::TextureDimension::Texture2D, 8, 1, "SpotShadowAtlas");
        rhi::SamplerHandle linear = m_Device->createSampler(rhi::SamplerDesc().setAllFilters(true));
        rhi::SamplerDesc comparison = rhi::SamplerDesc().setAllFilters(true);
        comparison.reductionType = rhi::SamplerReductionType::Comparison;
        rhi::SamplerHandle shadowSampler = m_Device->createSampler(comparison);

        rhi::BindingSetDesc material;
        material.addItem(rhi::BindingSetItem::PushConstants(0, 64));
        // Textures take bindings 0 to 3 and their samplers 4 to 7. White texels leave the factors
        // in the push constants unchanged when multiplied in.
        for (uint32_t binding = 0; binding < 4; binding++)
            material.addItem(rhi::BindingSetItem::Texture_SRV(binding, white)).addItem(rhi::BindingSetItem::Sampler(binding + 4, linear));
        rhi::BindingSetDesc pass;
        pass.addItem(rhi::BindingSetItem::ConstantBuffer(0, cameraBuffer))
            .addItem(rhi::BindingSetItem::ConstantBuffer(2, sceneBuffer))
            .addItem(rhi::BindingSetItem::ConstantBuffer(3, rendererBuffer))
            .addItem(rhi::BindingSetItem::ConstantBuffer(4, shadowBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(5, pointBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(6, spotBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(7, spotShadowBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(8, tileBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(9, instanceBuffer))
            .addItem(rhi::BindingSetItem::RawBuffer_SRV(10, objectBuffer))
            .addItem(rhi::BindingSetItem::Texture_SRV(16, cube, rhi::Format::UNKNOWN, rhi::AllSubresourceSet, rhi::TextureDimension::TextureCube))
            .addItem(rhi::BindingSetItem::Texture_SRV(17, cube, rhi::Format::UNKNOWN, rhi::AllSubresourceSet, rhi::TextureDimension::TextureCube))
            .addItem(rhi::BindingSetItem::Texture_SRV(18, white))
            .addItem(rhi::BindingSetItem::Texture_SRV(19, cascadeImage, rhi::Format::UNKNOWN, rhi::AllSubresourceSet,
                                                      rhi::TextureDimension::Texture2DArray))
            .addItem(rhi::BindingSetItem::Texture_SRV(20, atlas))
            .addItem(rhi::BindingSetItem::Sampler(21, shadowSampler))
            .addItem(rhi::BindingSetItem::Sampler(22, linear));
        rhi::BindingSetHandle materialSet = m_Device->createBindingSet(material, pbrShader->GetBindingLayouts()[0]);
        rhi::BindingSetHandle passSet = m_Device->createBindingSet(pass, pbrShader->GetBindingLayouts()[1]);
        rhi::BindingSetHandle depthPush = m_Device->createBindingSet(rhi::BindingSetDesc().addItem(rhi::BindingSetItem::PushConstants(0, 16)),
                                                                     depthShader->GetBindingLayouts()[0]);
        rhi::BindingSetHandle depthPass = m_Device->createBindingSet(rhi::BindingSetDesc()
                                                                         .addItem(rhi::BindingSetItem::ConstantBuffer(0, cameraBuffer))
                                                                         .addItem(rhi::BindingSetItem::RawBuffer_SRV(9, instanceBuffer))
                                                                         .addItem(rhi::BindingSetItem::RawBuffer_SRV(10, objectBuffer)),
                                                                     depthShader->GetBindingLayouts()[1]);

        // One depth image is attached to both framebuffers. The pre-pass fills it and the geometry
        // pass tests against it, so the two cannot have images of their own.
        rhi::ITexture* depth = m_Textures.emplace_back(MakeTexture(rhi::Format::D32S8, kSize, kSize, "PreDepth", true));
        rhi::ITexture* color = m_Textures.emplace_back(MakeTexture(rhi::Format::RGBA16_FLOAT, kSize, kSize, "Geometry", true));
        rhi::ITexture* normals = m_Textures.emplace_back(MakeTexture(rhi::Format::RGBA16_FLOAT, kSize, kSize, "Normals", true));
        rhi::ITexture* surface = m_Textures.emplace_back(MakeTexture(rhi::Format::RGBA8_UNORM, kSize, kSize, "Surface", true));
        rhi::FramebufferHandle depthTarget = m_Device->createFramebuffer(rhi::FramebufferDesc().setDepthAttachment(depth));
        rhi::FramebufferHandle geometryTarget = m_Device->createFramebuffer(
            rhi::FramebufferDesc().addColorAttachment(color).addColorAttachment(normals).addColorAttachment(surface).setDepthAttachment(depth));

        auto pipeline = [&](const Ref<VulkanShader>& shader, rhi::ComparisonFunc test, bool write, rhi::IFramebuffer* target) {
            rhi::GraphicsPipelineDesc desc;
            desc.VS = shader->GetShaderHandle(rhi::ShaderType::Vertex);
            desc.PS = shader->GetShaderHandle(rhi::ShaderType::Pixel);
            const std::vector<rhi::VertexAttributeDesc> attributes = Attributes(Layout::Mesh);
            desc.inputLayout = m_Device->createInputLayout(attributes.data(), uint32_t(attributes.size()), desc.VS);
            desc.renderState.rasterState.frontCounterClockwise = true; // as the scene renderer's pipelines
            desc.renderState.depthStencilState.depthFunc = test;
            desc.renderState.depthStencilState.depthWriteEnable = write;
            for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
                desc.bindingLayouts.push_back(layout);
            return m_Device->createGraphicsPipeline(desc, target);
        };
        // With reversed depth nearer means greater, hence GreaterOrEqual over a clear to 0. The
        // geometry pass accepts only exactly equal depth and writes none, so both vertex shaders
        // must arrive at the same position, or the quad disappears from the colour image.
        rhi::GraphicsPipelineHandle depthPipeline = pipeline(depthShader, rhi::ComparisonFunc::GreaterOrEqual, true, depthTarget);
        rhi::GraphicsPipelineHandle pbrPipeline = pipeline(pbrShader, rhi::ComparisonFunc::Equal, false, geometryTarget);
        EXPECT_TRUE(materialSet && passSet && depthPush && depthPass && depthPipeline && pbrPipeline);
        if (!materialSet || !passSet || !depthPush || !depthPass || !depthPipeline || !pbrPipeline)
            return {};

        const uint8_t whiteTexel[4] = { 255, 255, 255, 255 };
        // 64 bytes in all, the range declared in the material set. The first 16, the Draw values,
        // are also all that the pre-pass shader receives, so they must stay at the front.
        struct {
            uint32_t Draw[4];
            glm::vec3 Albedo;
            uint32_t UseNormalMap;
            float Metalness, Roughness, Emission, Transparency;
            glm::vec2 UVScale, UVOffset;
        } push { { 0, 0xFFFFFFFFu, 0, 0 }, glm::vec3(0.5f), 0, 0.0f, 0.5f, 0.0f, 0.0f, glm::vec2(1.0f), glm::vec2(0.0f) };
        Run([&](rhi::ICommandList* list) {
            // The buffer uploads run first, since both draws read from them.
            for (auto& write : writes)
                write(list);
            list->writeTexture(white, 0, 0, whiteTexel, 0);
            for (uint32_t face = 0; face < 6; face++)
                list->writeTexture(cube, face, 0, whiteTexel, 0);
            // The only input that differs between the two calls of Draw. Every texel of every
            // layer gets this value, so the exact spot that a lookup hits does not matter.
            list->clearDepthStencilTexture(cascadeImage, rhi::AllSubresourceSet, true, shadow, false, 0);
            list->clearDepthStencilTexture(atlas, rhi::AllSubresourceSet, true, 1.0f, false, 0);
            list->clearDepthStencilTexture(depth, rhi::AllSubresourceSet, true, 0.0f, true, 0);
            for (rhi::ITexture* target : { color, normals, surface })
                list->clearTextureFloat(target, rhi::AllSubresourceSet, rhi::Color { 0.f, 0.f, 0.f, 0.f });
            rhi::GraphicsState state;
            state.vertexBuffers.push_back({ vertexBuffer, 0, 0 });
            state.indexBuffer = { indexBuffer, rhi::Format::R32_UINT, 0 };
            state.viewport.addViewportAndScissorRect(rhi::Viewport { 0, float(kSize), 0, float(kSize), 0, 1 });
            state.pipeline = depthPipeline;
            state.framebuffer = depthTarget;
            state.bindings = { depthPush, depthPass };
            list->setGraphicsState(state);
            list->setPushConstants(&push, 16);
            list->drawIndexed({ .vertexCount = 6 });
            // The vertex buffer, index buffer and viewport carry over from the pre-pass in the
            // same state object; only the pipeline, target and bindings are replaced. The push
            // constants are sent again after the new state, this time in full.
            state.pipeline = pbrPipeline;
            state.framebuffer = geometryTarget;
            state.bindings = { materialSet, passSet };
            list->setGraphicsState(state);
            list->setPushConstants(&push, sizeof(push));
            list->drawIndexed({ .vertexCount = 6 });
        });
        const std::vector<uint8_t> image = ReadBack(color);
        auto red = [&](uint32_t x, uint32_t y) {
            uint16_t half = 0;
            // A texel is four 16-bit floats, 8 bytes, with red first. The centre texel (8, 8)
            // starts at byte (8 * 16 + 8) * 8 = 1088.
            std::memcpy(&half, image.data() + (y * kSize + x) * 8, 2);
            return glm::unpackHalf1x16(half);
        };
        // At distance 3 the quad spans a third of clip space each way, about pixels 5.3 to 10.7 of
        // 16. The centre is therefore covered, and the corner keeps its clear value.
        return { red(kSize / 2, kSize / 2), red(0, 0) };
    }
};

TEST_F(MeshPassesGPUTest, TheGeometryPassLightsWhatThePrePassDrewAndHonoursTheCascade)
{
    const auto [lit, background] = Draw(1.0f);
    // A plain Lambert term gives 0.5 / pi * 3, about 0.48, so 0.3 leaves some margin. The check
    // also fails if the pre-pass did not draw the quad, because the Equal test would then leave
    // the centre at 0.
    EXPECT_GT(lit, 0.3f) << "the sun straight on a half-grey quad";
    EXPECT_EQ(background, 0.0f);
    const auto [shadowed, unused] = Draw(0.0f);
    // On its own this would also hold if nothing were drawn; the lit check above, with the same
    // geometry, is what rules that out.
    EXPECT_LT(shadowed, 0.01f) << "every texel of the cascade is in front of the quad";
}

} // namespace
} // namespace Tovin::Testing
