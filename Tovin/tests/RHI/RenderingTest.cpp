/*
 * Clears, draws, writes textures and dispatches compute work on the fixture's device, then
 * compares the bytes read back with values worked out on the CPU. The fixture owns a 64 x 64
 * colour target, a depth target and the framebuffer that joins them, and pipelines are created
 * against that framebuffer. A test builds a pipeline with MakePipeline, then either calls Draw for
 * a single cleared draw or records several draws itself with QuadState, and reads the colour
 * target back afterwards. Tests that sample or dispatch also create their own textures, binding
 * layouts and sets, whose order has to match the pipeline's list of layouts.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "RHI/GpuFixture.h"

using namespace rhi;

namespace {

// Side of the square targets. Being even, it puts NDC 0 exactly on the border between texels 31
// and 32, which the half-target expectations below rely on.
constexpr uint32_t kSize = 64;

// One texel in memory order. The defaulted equality also provides !=, so whole texels can be
// compared in EXPECT_EQ and CountWrongTexels.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Expects tightly packed four-byte texels with row 0 first, and x and y inside the image. For a
// width of 64, texel (10, 31) starts at byte (31 * 64 + 10) * 4 = 7976.
Rgba At(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y, uint32_t width = kSize)
{
    const uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Lets GoogleTest print a texel when a comparison fails. The casts matter because a uint8_t would
// be streamed as a character instead of a number.
std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

class RenderingTest : public Tovin::Testing::GpuTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base only returns from the base function, so the failure has to
        // be checked here before m_Device is used.
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Color = MakeTexture(Format::RGBA8_UNORM, kSize, kSize, "Color", true);
        m_Depth = MakeTexture(Format::D32, kSize, kSize, "Depth", true);
        m_Framebuffer = m_Device->createFramebuffer(FramebufferDesc().addColorAttachment(m_Color).setDepthAttachment(m_Depth));
        ASSERT_TRUE(m_Framebuffer);
        // Sixteen bytes hold the one Color of four floats that the draws push. Visibility covers
        // all stages, so the same layout serves any graphics pipeline built here.
        m_PushLayout = m_Device->createBindingLayout(
            {.visibility = ShaderType::All, .bindings = {{0, ResourceType::PushConstants, 16}}});
    }

    void TearDown() override
    {
        // The fixture drops its own references before the base class tears down. GoogleTest calls
        // TearDown even after a fatal failure in SetUp, and clearing handles that were never
        // filled does no harm.
        m_Color = m_Depth = nullptr;
        m_Framebuffer = nullptr;
        m_PushLayout = nullptr;
        GpuTest::TearDown();
    }

    // A pipeline drawing vec2 positions (plus vec2 texture coordinates when `textured`).
    GraphicsPipelineHandle MakePipeline(const char* vs, const char* ps, bool textured,
                                        const std::function<void(GraphicsPipelineDesc&)>& adjust = {})
    {
        GraphicsPipelineDesc desc;
        desc.VS = LoadShader(vs, ShaderType::Vertex);
        desc.PS = LoadShader(ps, ShaderType::Pixel);
        // Bytes per vertex: two floats make 8, four make 16. Both attributes come from vertex
        // buffer 0, with the texture coordinates starting at byte 8, right after the position.
        const uint32_t stride = textured ? 16 : 8;
        std::vector<VertexAttributeDesc> attributes{{"a_Position", Format::RG32_FLOAT, 1, 0, 0, stride}};
        if (textured)
            attributes.push_back({"a_TexCoord", Format::RG32_FLOAT, 1, 0, 8, stride});
        desc.inputLayout = m_Device->createInputLayout(attributes.data(), uint32_t(attributes.size()), desc.VS);
        // Goes with the depth clear to 0: a fragment at any depth from 0 to 1 passes against it,
        // and a later draw at an equal depth passes too.
        desc.renderState.depthStencilState.depthFunc = ComparisonFunc::GreaterOrEqual;
        // Without culling, a test can list its vertices in either winding; the winding test
        // switches culling on through `adjust`.
        desc.renderState.rasterState.cullMode = RasterCullMode::None;
        desc.bindingLayouts.push_back(m_PushLayout);
        // Runs after every default is in place and before the pipeline is created, so a caller can
        // override any setting, including the list of layouts that already holds m_PushLayout.
        if (adjust)
            adjust(desc);
        return m_Device->createGraphicsPipeline(desc, m_Framebuffer);
    }

    // Clears to black (depth 0), then draws `indices` of `vertices` with the push-constant colour.
    void Draw(IGraphicsPipeline* pipeline, const std::vector<float>& vertices, const std::vector<uint32_t>& indices,
              const Color& color, IBindingSet* set = nullptr, float lineWidth = 0.f)
    {
        // Four is the size of a float here and of a uint32_t index below. Both handles are locals
        // that stay alive until Run has returned.
        BufferHandle vertexBuffer = MakeBuffer(vertices.data(), vertices.size() * 4, "Vertices", true, false);
        BufferHandle indexBuffer = MakeBuffer(indices.data(), indices.size() * 4, "Indices", false, true);
        Run([&](ICommandList* list) {
            list->clearTextureFloat(m_Color, AllSubresourceSet, Color{0.f, 0.f, 0.f, 1.f});
            list->clearDepthStencilTexture(m_Depth, AllSubresourceSet, true, 0.f, false, 0);
            GraphicsState state;
            state.pipeline = pipeline;
            state.framebuffer = m_Framebuffer;
            state.viewport.addViewportAndScissorRect(Viewport{0, float(kSize), 0, float(kSize), 0, 1});
            // The set lands in slot 0, so it must belong to the pipeline's first layout. It stays
            // null for pipelines whose only layout holds push constants, since there is no
            // resource to bind.
            state.bindings.push_back(set);
            state.vertexBuffers.push_back({vertexBuffer, 0, 0});
            state.indexBuffer = {indexBuffer, Format::R32_UINT, 0};
            state.lineWidth = lineWidth;
            list->setGraphicsState(state);
            // Comes after setGraphicsState because the constants are meant for the pipeline that
            // state binds. The size equals the 16-byte range declared in m_PushLayout.
            list->setPushConstants(&color, sizeof(color));
            // For an indexed draw the count is the number of indices, not of distinct vertices: a
            // quad of four vertices passes 6.
            list->drawIndexed({.vertexCount = uint32_t(indices.size())});
        });
    }

    // The state of a draw of `vertices` through `indices` over the whole target, or inside `scissor`.
    GraphicsState QuadState(IGraphicsPipeline* pipeline, IBuffer* vertices, IBuffer* indices, const Rect* scissor = nullptr)
    {
        GraphicsState state;
        state.pipeline = pipeline;
        state.framebuffer = m_Framebuffer;
        const Viewport whole{0, float(kSize), 0, float(kSize), 0, 1};
        if (scissor) {
            // The viewport stays whole even with a scissor, so the geometry keeps its size and
            // position and only the texels written are cut down. Shrinking the viewport would
            // squeeze the whole quad into the rectangle instead.
            state.viewport.viewports.push_back(whole);
            state.viewport.scissorRects.push_back(*scissor);
        } else {
            state.viewport.addViewportAndScissorRect(whole);
        }
        state.bindings.push_back(nullptr);
        state.vertexBuffers.push_back({vertices, 0, 0});
        state.indexBuffer = {indices, Format::R32_UINT, 0};
        return state;
    }

    // Reports the first texels of the colour target that differ from expected(x, y); the number that differ.
    int CountWrongTexels(const std::function<Rgba(uint32_t, uint32_t)>& expected)
    {
        const std::vector<uint8_t> bytes = ReadBack(m_Color);
        int wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                if (At(bytes, x, y) != expected(x, y) && wrong++ < 4)
                    ADD_FAILURE() << x << "," << y << ": " << At(bytes, x, y) << ", expected " << expected(x, y);
        return wrong;
    }

    // downsample.comp with its layout: the sampled source at binding 0, the storage target at binding 1.
    std::pair<BindingLayoutHandle, ComputePipelineHandle> MakeDownsample()
    {
        BindingLayoutHandle layout = m_Device->createBindingLayout(
            {.visibility = ShaderType::Compute,
             .bindings = {{0, ResourceType::Texture_SRV, 1}, {1, ResourceType::Texture_UAV, 1}}});
        ComputePipelineDesc computeDesc;
        computeDesc.CS = LoadShader("downsample.comp", ShaderType::Compute);
        computeDesc.bindingLayouts.push_back(layout);
        return {layout, m_Device->createComputePipeline(computeDesc)};
    }

    // Expects each RGBA8 texel of `mip` (side x side) to be the channel-wise maximum of the block x block texels of
    // `top` it covers.
    static void ExpectBlockMaxima(const std::vector<uint8_t>& top, const std::vector<uint8_t>& mip, uint32_t side, uint32_t block)
    {
        ASSERT_EQ(mip.size(), size_t(side) * side * 4);
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                for (uint32_t c = 0; c < 4; ++c) {
                    uint8_t expected = 0;
                    for (uint32_t sy = 0; sy < block; ++sy)
                        for (uint32_t sx = 0; sx < block; ++sx)
                            expected = std::max(expected, top[((y * block + sy) * side * block + x * block + sx) * 4 + c]);
                    EXPECT_EQ(mip[(y * side + x) * 4 + c], expected) << x << "," << y << " channel " << c;
                }
    }

    TextureHandle m_Color;
    TextureHandle m_Depth;
    FramebufferHandle m_Framebuffer;
    BindingLayoutHandle m_PushLayout;
};

} // namespace

TEST_F(RenderingTest, ClearReadsBackAsItsUnormBytes)
{
    Run([&](ICommandList* list) { list->clearTextureFloat(m_Color, AllSubresourceSet, Color{0.25f, 0.5f, 0.75f, 1.f}); });
    const std::vector<uint8_t> bytes = ReadBack(m_Color);
    ASSERT_EQ(bytes.size(), kSize * kSize * 4);
    // 0.25 * 255 = 63.75 rounds to 64 and 0.75 * 255 = 191.25 to 191. 0.5 * 255 = 127.5 lies
    // halfway between two bytes, so the comparison allows a difference of one.
    const uint8_t expected[4] = {64, 128, 191, 255};
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_NEAR(bytes[i], expected[i % 4], 1) << "byte " << i;
}

TEST_F(RenderingTest, WrittenTexelsReadBackUnchanged)
{
    // The table varies one thing at a time: texel size and format first, then a mip other than 0,
    // then a cube face other than 0. The last two would fail if the write or the read back ignored
    // its subresource.
    struct Case {
        Format format;
        TextureDimension dimension;
        uint32_t mips, slices, mip, slice;
    };
    const Case cases[] = {
        {Format::RGBA8_UNORM, TextureDimension::Texture2D, 1, 1, 0, 0},
        {Format::RGBA16_FLOAT, TextureDimension::Texture2D, 1, 1, 0, 0},
        {Format::R16_UINT, TextureDimension::Texture2D, 1, 1, 0, 0},
        {Format::RGBA32_FLOAT, TextureDimension::Texture2D, 1, 1, 0, 0},
        {Format::RGBA8_UNORM, TextureDimension::Texture2D, 3, 1, 2, 0},
        {Format::RGBA8_UNORM, TextureDimension::TextureCube, 1, 6, 0, 4},
    };
    for (const Case& c : cases) {
        // Names the case in every failure raised inside this iteration, which the assertion text
        // alone would not do.
        SCOPED_TRACE(std::string(GetFormatInfo(c.format).name) + " mip " + std::to_string(c.mip) + " slice " +
                     std::to_string(c.slice));
        TextureDesc desc;
        desc.width = desc.height = 16;
        desc.format = c.format;
        desc.dimension = c.dimension;
        desc.mipLevels = c.mips;
        desc.arraySize = c.slices;
        desc.debugName = "Written";
        TextureHandle texture = m_Device->createTexture(desc);
        ASSERT_TRUE(texture);
        // Each mip halves the side, so mip 2 of a 16-texel texture is 4 x 4. At four bytes per
        // texel that case writes 64 bytes.
        const uint32_t side = 16 >> c.mip;
        std::vector<uint8_t> texels(size_t(side) * side * GetFormatInfo(c.format).bytesPerBlock);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(i * 7 + 3);
        // The mask limits the top byte of each float to 0x3F, which keeps the exponent below its
        // all-ones value in both the 16-bit and the 32-bit format. Infinities are ruled out along
        // with NaNs.
        if (c.format == Format::RGBA16_FLOAT || c.format == Format::RGBA32_FLOAT)
            for (size_t i = 0; i < texels.size(); ++i)
                texels[i] &= 0x3F; // finite values only: NaN payloads need not survive
        // The argument order differs between the two calls: writeTexture takes the slice before
        // the mip, ReadBack the mip before the slice. Swapping them would go unnoticed in the
        // cases where both are 0.
        Run([&](ICommandList* list) { list->writeTexture(texture, c.slice, c.mip, texels.data(), 0); });
        EXPECT_EQ(ReadBack(texture, c.mip, c.slice), texels);
    }
}

TEST_F(RenderingTest, TriangleCoversTheCentreAndLeavesTheCorners)
{
    GraphicsPipelineHandle pipeline = MakePipeline("position.vert", "color.frag", false);
    ASSERT_TRUE(pipeline);
    // NDC -0.5 to 0.5 maps to texel edges 16 to 48, so the centre texel is well inside the
    // triangle and all four corners are well outside. The corners must therefore still hold the
    // clear colour.
    Draw(pipeline, {-0.5f, -0.5f, 0.5f, -0.5f, 0.f, 0.5f}, {0, 1, 2}, Color{1.f, 0.5f, 0.f, 1.f});
    const std::vector<uint8_t> bytes = ReadBack(m_Color);
    EXPECT_EQ(At(bytes, 32, 32), (Rgba{255, 128, 0, 255}));
    for (auto [x, y] : {std::pair{0u, 0u}, {63u, 0u}, {0u, 63u}, {63u, 63u}})
        EXPECT_EQ(At(bytes, x, y), (Rgba{0, 0, 0, 255})) << x << "," << y;

    // The image is also kept as a PNG for viewing, in the directory named by the variable or in
    // the current one when it is unset. stbi_write_png returns 0 on failure, and its last argument
    // is the row length in bytes.
    const char* outputDir = std::getenv("TV_TEST_OUTPUT_DIR");
    const std::filesystem::path dir = outputDir ? outputDir : ".";
    std::filesystem::create_directories(dir);
    EXPECT_NE(stbi_write_png((dir / "rhi-triangle.png").string().c_str(), kSize, kSize, 4, bytes.data(), kSize * 4), 0);
}

TEST_F(RenderingTest, RowsCountFromTheTopAndWindingIsSeenOnTheImage)
{
    // NDC y > 0 is the upper half of the image: rows 0-31.
    GraphicsPipelineHandle open = MakePipeline("position.vert", "color.frag", false);
    // The quad spans NDC y 0 to 1. Rows 31 and 32 touch the border from either side, so an image
    // flipped vertically or shifted by one row fails here.
    Draw(open, {-1.f, 0.f, 1.f, 0.f, 1.f, 1.f, -1.f, 1.f}, {0, 1, 2, 0, 2, 3}, Color{1.f, 1.f, 1.f, 1.f});
    std::vector<uint8_t> bytes = ReadBack(m_Color);
    EXPECT_EQ(At(bytes, 10, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(bytes, 10, 31), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(bytes, 10, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(bytes, 10, 63), (Rgba{0, 0, 0, 255}));

    // Left triangle counter-clockwise on the image (top, bottom-left, bottom-right), right one clockwise.
    GraphicsPipelineHandle culled = MakePipeline("position.vert", "color.frag", false, [](GraphicsPipelineDesc& desc) {
        desc.renderState.rasterState.cullMode = RasterCullMode::Back;
        desc.renderState.rasterState.frontCounterClockwise = true;
    });
    ASSERT_TRUE(culled);
    // The right triangle's indices run 3, 5, 4, that is top, bottom-right, bottom-left, which
    // makes it the clockwise one. Probed texel (16, 36) lies near NDC (-0.48, -0.14) and (48, 36)
    // near (0.52, -0.14), each inside its own triangle.
    Draw(culled, {-0.5f, 0.5f, -0.9f, -0.5f, -0.1f, -0.5f, 0.5f, 0.5f, 0.1f, -0.5f, 0.9f, -0.5f}, {0, 1, 2, 3, 5, 4},
         Color{0.f, 1.f, 0.f, 1.f});
    bytes = ReadBack(m_Color);
    EXPECT_EQ(At(bytes, 16, 36), (Rgba{0, 255, 0, 255})) << "counter-clockwise drawn";
    EXPECT_EQ(At(bytes, 48, 36), (Rgba{0, 0, 0, 255})) << "clockwise culled";
}

// Scissored draws write inside their rectangle only, and an instance limited to one rectangle keeps what the
// rest of the target held, an earlier scissored draw's texels among them.
TEST_F(RenderingTest, ScissoredDrawsKeepTheTexelsOutsideTheirRectangle)
{
    GraphicsPipelineHandle pipeline = MakePipeline("position.vert", "color.frag", false);
    ASSERT_TRUE(pipeline);
    const std::vector<float> quad{-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, 1.f};
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    BufferHandle vertexBuffer = MakeBuffer(quad.data(), quad.size() * 4, "Vertices", true, false);
    BufferHandle indexBuffer = MakeBuffer(indices.data(), indices.size() * 4, "Indices", false, true);
    // Given as minX, maxX, minY, maxY with the maxima excluded: `first` covers columns 8 to 23 and
    // rows 4 to 19. The two rectangles do not overlap, so the order of the draws cannot hide a
    // lost texel.
    const Rect first{8, 24, 4, 20}, second{40, 60, 30, 50};
    Run([&](ICommandList* list) {
        // The clears come once, ahead of both draws. Clearing inside the loop would wipe the first
        // rectangle before the second was drawn.
        list->clearTextureFloat(m_Color, AllSubresourceSet, Color{0.f, 0.f, 0.f, 1.f});
        list->clearDepthStencilTexture(m_Depth, AllSubresourceSet, true, 0.f, false, 0);
        for (auto [rect, color] : {std::pair{first, Color{1.f, 0.f, 0.f, 1.f}}, {second, Color{0.f, 0.f, 1.f, 1.f}}}) {
            list->setGraphicsState(QuadState(pipeline, vertexBuffer, indexBuffer, &rect));
            list->setPushConstants(&color, sizeof(color));
            list->drawIndexed({.vertexCount = uint32_t(indices.size())});
        }
    });
    // The casts avoid comparing signed rectangle edges with unsigned coordinates. The half-open
    // test matches the scissor: x = 23 is inside `first`, x = 24 is not.
    auto inside = [](const Rect& r, uint32_t x, uint32_t y) {
        return int32_t(x) >= r.minX && int32_t(x) < r.maxX && int32_t(y) >= r.minY && int32_t(y) < r.maxY;
    };
    EXPECT_EQ(CountWrongTexels([&](uint32_t x, uint32_t y) {
                  return inside(first, x, y) ? Rgba{255, 0, 0, 255} : inside(second, x, y) ? Rgba{0, 0, 255, 255} : Rgba{0, 0, 0, 255};
              }),
              0);
}

// Draws into one target over one area share a rendering instance: each still draws with its own pipeline,
// buffers and push constants (the second writes blue only, from the right half's vertices).
TEST_F(RenderingTest, DrawsSharingAnInstanceEachUseTheirOwnPipelineAndBuffers)
{
    GraphicsPipelineHandle full = MakePipeline("position.vert", "color.frag", false);
    GraphicsPipelineHandle blueOnly = MakePipeline("position.vert", "color.frag", false, [](GraphicsPipelineDesc& desc) {
        // Red, green and alpha keep what the target held, so the alpha of 255 expected on the
        // right half comes from the clear and not from this draw.
        desc.renderState.blendState.targets[0].colorWriteMask = ColorMask::Blue;
    });
    ASSERT_TRUE(full && blueOnly);
    const std::vector<float> left{-1.f, -1.f, 0.f, -1.f, 0.f, 1.f, -1.f, 1.f}, right{0.f, -1.f, 1.f, -1.f, 1.f, 1.f, 0.f, 1.f};
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3};
    BufferHandle leftBuffer = MakeBuffer(left.data(), left.size() * 4, "Left", true, false);
    BufferHandle rightBuffer = MakeBuffer(right.data(), right.size() * 4, "Right", true, false);
    BufferHandle indexBuffer = MakeBuffer(indices.data(), indices.size() * 4, "Indices", false, true);
    Run([&](ICommandList* list) {
        list->clearTextureFloat(m_Color, AllSubresourceSet, Color{0.f, 0.f, 0.f, 1.f});
        list->clearDepthStencilTexture(m_Depth, AllSubresourceSet, true, 0.f, false, 0);
        // Each kind of stale state gives a different wrong picture. Keeping the first pipeline
        // turns the right half white, keeping the first vertices turns the left half magenta and
        // leaves the right black, and keeping the red push constant also leaves the right black,
        // since its blue is 0.
        const std::tuple<IGraphicsPipeline*, IBuffer*, Color> draws[] = {{full, leftBuffer, Color{1.f, 0.f, 0.f, 1.f}},
                                                                         {blueOnly, rightBuffer, Color{1.f, 1.f, 1.f, 1.f}}};
        for (const auto& [pipeline, vertices, color] : draws) {
            list->setGraphicsState(QuadState(pipeline, vertices, indexBuffer));
            list->setPushConstants(&color, sizeof(color));
            list->drawIndexed({.vertexCount = uint32_t(indices.size())});
        }
    });
    EXPECT_EQ(CountWrongTexels([](uint32_t x, uint32_t) { return x < kSize / 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; }), 0);
}

TEST_F(RenderingTest, NearestSamplingOfATinyTextureGivesItsTexels)
{
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 2, 2, "Checker");
    // Row by row: red, green, then blue, white. Four different colours make a flip or a swap of
    // the axes visible in the probes at the end.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Run([&](ICommandList* list) { list->writeTexture(texture, 0, 0, texels, 0); });
    SamplerDesc samplerDesc;
    samplerDesc.setAllFilters(false);
    SamplerHandle sampler = m_Device->createSampler(samplerDesc);
    BindingLayoutHandle layout = m_Device->createBindingLayout(
        {.visibility = ShaderType::Pixel,
         .bindings = {{0, ResourceType::Texture_SRV, 1}, {1, ResourceType::Sampler, 1}}});
    BindingSetHandle set = m_Device->createBindingSet(
        BindingSetDesc().addItem(BindingSetItem::Texture_SRV(0, texture)).addItem(BindingSetItem::Sampler(1, sampler)), layout);
    ASSERT_TRUE(set);
    // Set 0 holds the texture; the push range sits in set 1's layout.
    GraphicsPipelineHandle pipeline = MakePipeline("textured.vert", "textured.frag", true, [&](GraphicsPipelineDesc& desc) {
        // MakePipeline has already added m_PushLayout as the first layout, so the list is rebuilt
        // to make room for the texture in slot 0, where Draw binds its set. The push layout must
        // stay in the list because Draw pushes a colour for every pipeline, here a default one.
        desc.bindingLayouts.clear();
        desc.bindingLayouts.push_back(layout);
        desc.bindingLayouts.push_back(m_PushLayout);
    });
    ASSERT_TRUE(pipeline);
    // A full-screen quad; texture row 0 at the top of the image.
    Draw(pipeline, {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1}, {0, 1, 2, 0, 2, 3}, Color{}, set);
    const std::vector<uint8_t> bytes = ReadBack(m_Color);
    // The probes sit near the corners, away from the borders between texels. Column 8 has u = 8.5
    // / 64 = 0.13 and falls in texel 0; column 56 has u = 0.88 and falls in texel 1.
    EXPECT_EQ(At(bytes, 8, 8), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(bytes, 56, 8), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(bytes, 8, 56), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(bytes, 56, 56), (Rgba{255, 255, 255, 255}));
}

TEST_F(RenderingTest, DynamicLineWidthDrawsWideLines)
{
    GraphicsPipelineHandle pipeline = MakePipeline("position.vert", "color.frag", false, [](GraphicsPipelineDesc& desc) {
        desc.primType = PrimitiveType::LineList;
        // Makes the width part of the command list's state, so the 2 passed to Draw takes effect
        // instead of a value fixed in the pipeline.
        desc.dynamicLineWidth = true;
    });
    ASSERT_TRUE(pipeline);
    // A horizontal line through the middle of row 32's upper edge region.
    Draw(pipeline, {-1.f, 0.f, 1.f, 0.f}, {0, 1}, Color{1.f, 1.f, 1.f, 1.f}, nullptr, 2.f);
    const std::vector<uint8_t> bytes = ReadBack(m_Color);
    int covered = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        covered += At(bytes, 20, y).r == 255;
    // NDC y = 0 is the edge between rows 31 and 32. A width of 2 reaches one texel to each side,
    // so exactly those two rows are lit in the column examined; a width of 1 could light only one.
    EXPECT_EQ(covered, 2);
}

TEST_F(RenderingTest, ComputeWritesAnImageThatADrawSamples)
{
    // The last flag asks for storage use, which the compute shader's writes need; the same texture
    // is later bound for sampling.
    TextureHandle image = MakeTexture(Format::RGBA8_UNORM, 16, 16, "Filled", false, true);
    BindingLayoutHandle storageLayout = m_Device->createBindingLayout(
        {.visibility = ShaderType::Compute,
         .bindings = {{0, ResourceType::Texture_UAV, 1}, {1, ResourceType::PushConstants, 16}}});
    BindingSetHandle storage = m_Device->createBindingSet(BindingSetDesc().addItem(BindingSetItem::Texture_UAV(0, image)), storageLayout);
    ComputePipelineDesc computeDesc;
    computeDesc.CS = LoadShader("fill.comp", ShaderType::Compute);
    computeDesc.bindingLayouts.push_back(storageLayout);
    ComputePipelineHandle fill = m_Device->createComputePipeline(computeDesc);
    ASSERT_TRUE(storage && fill);
    Run([&](ICommandList* list) {
        ComputeState state;
        state.pipeline = fill;
        state.bindings.push_back(storage);
        list->setComputeState(state);
        const Color color{0.f, 0.f, 1.f, 1.f};
        list->setPushConstants(&color, sizeof(color));
        // Two by two groups have to fill 16 x 16 texels, so each group must cover at least 8 x 8.
        // Changing the group size in the shader means changing these counts.
        list->dispatch(2, 2);
    });

    // The sampler slot is left out: the set gets the RHI's own sampler there.
    BindingLayoutHandle sampledLayout = m_Device->createBindingLayout(
        {.visibility = ShaderType::Pixel, .bindings = {{0, ResourceType::Texture_SRV, 1}, {1, ResourceType::Sampler, 1}}});
    BindingSetHandle sampled = m_Device->createBindingSet(BindingSetDesc().addItem(BindingSetItem::Texture_SRV(0, image)), sampledLayout);
    GraphicsPipelineHandle pipeline = MakePipeline("textured.vert", "textured.frag", true, [&](GraphicsPipelineDesc& desc) {
        desc.bindingLayouts.clear();
        desc.bindingLayouts.push_back(sampledLayout);
        desc.bindingLayouts.push_back(m_PushLayout);
    });
    ASSERT_TRUE(sampled && pipeline);
    // The test records no barrier between the dispatch and this draw. The move from storage writes
    // to sampling is left to the RHI, and a missed one could show up as wrong texels below.
    Draw(pipeline, {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1}, {0, 1, 2, 0, 2, 3}, Color{}, sampled);
    const std::vector<uint8_t> bytes = ReadBack(m_Color);
    for (auto [x, y] : {std::pair{1u, 1u}, {32u, 32u}, {62u, 62u}})
        EXPECT_EQ(At(bytes, x, y), (Rgba{0, 0, 255, 255})) << x << "," << y;
}

TEST_F(RenderingTest, MipChainReadsTheMipAboveAndWritesTheNext)
{
    constexpr uint32_t kMips = 4;
    TextureHandle chain = MakeTexture(Format::RGBA8_UNORM, 16, 16, "Chain", false, true, kMips);
    std::vector<uint8_t> top(16 * 16 * 4);
    // A row is 64 bytes, so i / 64 adds a further 11 per row, and the modulus keeps the pattern
    // from repeating every 256 bytes. Byte 0 is 0, byte 64 is (2368 + 11) % 251 = 120.
    for (size_t i = 0; i < top.size(); ++i)
        top[i] = uint8_t((i * 37 + i / 64 * 11) % 251);
    auto [layout, downsample] = MakeDownsample();
    ASSERT_TRUE(chain && downsample);
    std::vector<BindingSetHandle> sets;
    for (uint32_t mip = 1; mip < kMips; ++mip)
        sets.push_back(m_Device->createBindingSet(
            BindingSetDesc()
                .addItem(BindingSetItem::Texture_SRV(0, chain, Format::UNKNOWN, {mip - 1, 1, 0, 1}))
                .addItem(BindingSetItem::Texture_UAV(1, chain, Format::UNKNOWN, {mip, 1, 0, 1})),
            layout));
    Run([&](ICommandList* list) {
        list->writeTexture(chain, 0, 0, top.data(), 0);
        // The order matters: each dispatch reads what the one before it wrote, with mip 0 filled
        // first. Set mip - 1 writes mip `mip`. One group is enough only if it covers the largest
        // destination, mip 1 at 8 x 8. A maximum of maxima equals the maximum of the whole block,
        // so checking mip 3 alone exercises all three steps.
        for (uint32_t mip = 1; mip < kMips; ++mip) {
            ComputeState state;
            state.pipeline = downsample;
            state.bindings.push_back(sets[mip - 1]);
            list->setComputeState(state);
            list->dispatch(1, 1);
        }
    });
    // Mip 3 is 2x2: each texel is the channel-wise maximum of an 8x8 block of mip 0.
    ExpectBlockMaxima(top, ReadBack(chain, 3), 2, 8);
}

TEST_F(RenderingTest, ASampledViewOverTheMipASetStoresThroughIsReadInTheStorageLayout)
{
    // The set samples both mips and stores through mip 1: the sampled view's one layout must be the storage one, or
    // the layer reports the mismatch at the dispatch.
    TextureHandle pair = MakeTexture(Format::RGBA8_UNORM, 4, 4, "Pair", false, true, 2);
    std::vector<uint8_t> top(4 * 4 * 4);
    // 241 is prime and there are only 64 bytes, so every byte of the source is different and a
    // maximum taken from the wrong texel cannot match by chance.
    for (size_t i = 0; i < top.size(); ++i)
        top[i] = uint8_t(i * 13 % 241);
    auto [layout, downsample] = MakeDownsample();
    BindingSetHandle set = m_Device->createBindingSet(BindingSetDesc()
                                                          .addItem(BindingSetItem::Texture_SRV(0, pair, Format::UNKNOWN, {0, 2, 0, 1}))
                                                          .addItem(BindingSetItem::Texture_UAV(1, pair, Format::UNKNOWN, {1, 1, 0, 1})),
                                                      layout);
    ASSERT_TRUE(pair && downsample && set);
    Run([&](ICommandList* list) {
        list->writeTexture(pair, 0, 0, top.data(), 0);
        ComputeState state;
        state.pipeline = downsample;
        state.bindings.push_back(set);
        list->setComputeState(state);
        list->dispatch(1, 1);
    });
    // The expected values come from mip 0 alone, so the shader must read the first mip of the
    // two-mip view. Each of the 2 x 2 results covers a 2 x 2 block.
    ExpectBlockMaxima(top, ReadBack(pair, 1), 2, 2);
}

TEST_F(RenderingTest, SrgbViewOfAStorageCapableTypelessTextureDecodes)
{
    TextureDesc desc;
    desc.width = desc.height = 2;
    desc.format = Format::RGBA8_UNORM;
    // The texture is stored as plain UNORM but is later viewed as sRGB, so it is created typeless
    // to permit a view in another format. The storage flag is set as well because the test is
    // about combining the two.
    desc.isTypeless = true;
    desc.isUAV = true;
    desc.debugName = "Albedo";
    TextureHandle texture = m_Device->createTexture(desc);
    std::vector<uint8_t> texels(16, 188); // sRGB 188 is linear 0.5
    Run([&](ICommandList* list) { list->writeTexture(texture, 0, 0, texels.data(), 0); });
    SamplerDesc samplerDesc;
    samplerDesc.setAllFilters(false);
    SamplerHandle sampler = m_Device->createSampler(samplerDesc);
    BindingLayoutHandle layout = m_Device->createBindingLayout(
        {.visibility = ShaderType::Pixel, .bindings = {{0, ResourceType::Texture_SRV, 1}, {1, ResourceType::Sampler, 1}}});
    BindingSetHandle set = m_Device->createBindingSet(BindingSetDesc()
                                                          .addItem(BindingSetItem::Texture_SRV(0, texture, Format::SRGBA8_UNORM))
                                                          .addItem(BindingSetItem::Sampler(1, sampler)),
                                                      layout);
    GraphicsPipelineHandle pipeline = MakePipeline("textured.vert", "textured.frag", true, [&](GraphicsPipelineDesc& d) {
        d.bindingLayouts.clear();
        d.bindingLayouts.push_back(layout);
        d.bindingLayouts.push_back(m_PushLayout);
    });
    ASSERT_TRUE(texture && set && pipeline);
    Draw(pipeline, {-1, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1}, {0, 1, 2, 0, 2, 3}, Color{}, set);
    const Rgba centre = At(ReadBack(m_Color), 32, 32);
    // The colour target is plain UNORM, so the decoded value is stored without being encoded
    // again: 0.5 gives about 128. A view that did not decode would leave 188 here.
    EXPECT_NEAR(centre.r, 128, 1);
    EXPECT_NEAR(centre.a, 188, 1); // alpha is never sRGB-encoded
}
