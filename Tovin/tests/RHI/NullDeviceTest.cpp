/*
 * Drives the null RHI device and checks what it hands back: a trace of the executed calls, the
 * bytes held by buffers and textures, and its error messages. Tests record into a command list,
 * close it, submit it through Execute, then take the trace or map a resource that was opened to
 * CPU reads. Taking the messages or the trace empties them, so a loop that takes them once per
 * case sees that case's output alone. The table-driven refusal tests make one mistake per row and
 * demand exactly one message for it.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

#include "RHI/RecordingCallback.h"
#include "Support/TestSupport.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/RHI/ValidationDevice.h"

using namespace rhi;
using Tovin::Testing::RecordingCallback;

namespace {

// A SPIR-V header (magic, version 1.0, generator, id bound, schema) and no instructions.
constexpr uint32_t kWords[] = {0x07230203, 0x00010000, 0, 1, 0};

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        null::DeviceDesc desc;
        desc.messageCallback = &m_Messages;
        // Switched off so that the sampler with Minimum reduction in
        // BadCreationsReportTheCallAndReturnNull is refused.
        desc.limits.samplerFilterMinmax = false;
        m_Device = null::CreateDevice(desc);
    }

    // Makes a square texture and passes its arguments on unchecked. The handle is null when the
    // device refuses them, which the cases with an unknown format and a size of 0 rely on.
    TextureHandle Texture(Format format, uint32_t size, const char* name, bool renderTarget = false)
    {
        TextureDesc desc;
        desc.width = desc.height = size;
        desc.format = format;
        desc.debugName = name;
        desc.isRenderTarget = renderTarget;
        return m_Device->createTexture(desc);
    }

    // Submits one list, which must be closed by then: a list that is still open makes the device
    // refuse the submission. The array holds a plain pointer, so the caller's handle has to keep
    // the list alive during the call.
    void Execute(ICommandList* list)
    {
        ICommandList* lists[] = {list};
        m_Device->executeCommandLists(lists, 1);
    }

    // The device holds a pointer to this object. Members are destroyed in reverse order, so it
    // must stay declared ahead of m_Device to outlive it.
    RecordingCallback m_Messages;
    null::DeviceHandle m_Device;
};

} // namespace

// The trace is compared as text with triangle-trace.txt, so a change to the recorded calls, their
// order or the values printed for them has to be made in that file as well.
TEST_F(NullDeviceTest, TriangleRecordsTheCheckedInTrace)
{
    TextureHandle color = Texture(Format::RGBA8_UNORM, 64, "Color", true);
    TextureHandle depth = Texture(Format::D32, 64, "Depth", true);
    FramebufferHandle framebuffer = m_Device->createFramebuffer(FramebufferDesc().addColorAttachment(color).setDepthAttachment(depth));
    ShaderHandle vs = m_Device->createShader({ShaderType::Vertex, "Triangle.vert"}, kWords, sizeof(kWords));
    ShaderHandle ps = m_Device->createShader({ShaderType::Pixel, "Triangle.frag"}, kWords, sizeof(kWords));
    VertexAttributeDesc position{"a_Position", Format::RG32_FLOAT, 1, 0, 0, 8};
    GraphicsPipelineDesc pipelineDesc;
    pipelineDesc.VS = vs;
    pipelineDesc.PS = ps;
    pipelineDesc.inputLayout = m_Device->createInputLayout(&position, 1, vs);
    pipelineDesc.renderState.depthStencilState.depthFunc = ComparisonFunc::GreaterOrEqual;
    GraphicsPipelineHandle pipeline = m_Device->createGraphicsPipeline(pipelineDesc, framebuffer);

    // The sizes fit the data written below exactly: three vertices of two 4-byte floats take 24
    // bytes, and three 32-bit indices take 12. A larger write would run past the end and be
    // skipped with an error.
    BufferDesc vertexDesc{.byteSize = 24, .debugName = "Vertices", .isVertexBuffer = true};
    BufferHandle vertices = m_Device->createBuffer(vertexDesc);
    BufferDesc indexDesc{.byteSize = 12, .debugName = "Indices", .isIndexBuffer = true};
    BufferHandle indices = m_Device->createBuffer(indexDesc);
    // Starting from the colour texture's own description gives the readback the same size and
    // format, so whole slices can be copied between them.
    TextureDesc stagingDesc = color->getDesc();
    stagingDesc.debugName = "Readback";
    StagingTextureHandle readback = m_Device->createStagingTexture(stagingDesc, CpuAccessMode::Read);
    ASSERT_TRUE(pipeline && vertices && indices && readback);

    const float positions[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.f, 0.5f};
    const uint32_t triangle[] = {0, 1, 2};
    CommandListHandle list = m_Device->createCommandList();
    list->open();
    list->writeBuffer(vertices, positions, sizeof(positions));
    list->writeBuffer(indices, triangle, sizeof(triangle));
    list->clearTextureFloat(color, AllSubresourceSet, Color{0.f, 0.f, 0.f, 1.f});
    // Depth 0 belongs with the GreaterOrEqual test of the pipeline: depths from 0 to 1 pass
    // against it, while a clear to 1 would stop those below 1. The false leaves stencil out, which
    // D32 does not have.
    list->clearDepthStencilTexture(depth, AllSubresourceSet, true, 0.f, false, 0);
    GraphicsState state;
    state.pipeline = pipeline;
    state.framebuffer = framebuffer;
    state.viewport.addViewportAndScissorRect(Viewport{10, 110, 20, 70, 0, 1});
    state.vertexBuffers.push_back({vertices, 0, 0});
    state.indexBuffer = {indices, Format::R32_UINT, 0};
    list->setGraphicsState(state);
    // For an indexed draw vertexCount is the number of indices, here the three in the index
    // buffer.
    list->drawIndexed(DrawArguments{.vertexCount = 3});
    list->copyTexture(readback, TextureSlice(), color, TextureSlice());
    list->close();
    Execute(list);

    const std::string expected = Tovin::Testing::ReadTextFile(TV_TEST_DATA_DIR "/triangle-trace.txt");
    EXPECT_EQ(null::ToText(m_Device->takeTrace()), expected);
    EXPECT_TRUE(m_Messages.Take().empty());
    // The trace was handed over above, and taking it also emptied the device's record.
    EXPECT_TRUE(m_Device->takeTrace().empty());
}

TEST_F(NullDeviceTest, WritesCopiesAndMapsMoveRealBytes)
{
    // Three mips of an 8x8 cube measure 8, 4 and 2 texels a side. The staging texture is made from
    // the same description, so a mip and slice mean the same in both.
    TextureDesc cubeDesc;
    cubeDesc.width = cubeDesc.height = 8;
    cubeDesc.mipLevels = 3;
    cubeDesc.arraySize = 6;
    cubeDesc.dimension = TextureDimension::TextureCube;
    cubeDesc.format = Format::RGBA16_FLOAT;
    TextureHandle cube = m_Device->createTexture(cubeDesc);
    StagingTextureHandle staging = m_Device->createStagingTexture(cubeDesc, CpuAccessMode::Read);
    BufferHandle buffer = m_Device->createBuffer({.byteSize = 100, .debugName = "Bytes", .cpuAccess = CpuAccessMode::Read});
    ASSERT_TRUE(cube && staging && buffer);

    // Mip 2 is 2x2 texels of 8 bytes; the source rows are padded to 32 bytes.
    std::vector<uint8_t> padded(64);
    // Counting from 1 keeps untouched zero bytes from matching. Source row 0 holds 1 to 16, its
    // padding 17 to 32, and row 1 starts with 33 at byte 32.
    std::iota(padded.begin(), padded.end(), uint8_t(1));
    std::vector<uint8_t> payload(6);
    std::iota(payload.begin(), payload.end(), uint8_t(200));

    CommandListHandle list = m_Device->createCommandList();
    list->open();
    // The slice comes before the mip here: face 4, mip 2. The last argument is the distance
    // between source rows, not the size of the data.
    list->writeTexture(cube, 4, 2, padded.data(), 32);
    list->copyTexture(staging, TextureSlice{.mipLevel = 2, .arraySlice = 4}, cube, TextureSlice{.mipLevel = 2, .arraySlice = 4});
    // Offset 94 plus 6 bytes is 100, the size of the buffer, so this is the last offset at which
    // the payload fits.
    list->writeBuffer(buffer, payload.data(), payload.size(), 94);
    list->close();
    Execute(list);

    size_t rowPitch = 0;
    auto* texels = static_cast<const uint8_t*>(
        m_Device->mapStagingTexture(staging, TextureSlice{.mipLevel = 2, .arraySlice = 4}, CpuAccessMode::Read, &rowPitch));
    ASSERT_NE(texels, nullptr);
    // The mapped rows are packed: two texels of 8 bytes make 16. The second row therefore starts
    // at byte 16 here but at byte 32 in the source, and the padding between them must not have
    // been copied.
    EXPECT_EQ(rowPitch, 16u);
    EXPECT_EQ(std::memcmp(texels, padded.data(), 16), 0);
    EXPECT_EQ(std::memcmp(texels + 16, padded.data() + 32, 16), 0);
    auto* bytes = static_cast<const uint8_t*>(m_Device->mapBuffer(buffer, CpuAccessMode::Read));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes + 94, payload.data(), payload.size()), 0);
    EXPECT_TRUE(m_Messages.Take().empty());
}

// Clears fill the cleared subresources with the colour's bytes, as the GPU would; others keep theirs.
TEST_F(NullDeviceTest, ColourClearsWriteTheirColour)
{
    struct Case {
        Format format;
        Color color;
        // The expected bytes of one texel in memory order. The length doubles as the texel size
        // when the mapped data is walked.
        std::vector<uint8_t> texel;
    };
    auto floats = [](std::initializer_list<float> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // Normalized channels are clamped and rounded: 0.25 * 255 = 63.75 gives 64, 1.5 gives 255 and
    // -1 gives 0. BGRA8 stores blue first, so red 1 lands in the third byte. For SRGBA8 a linear
    // 0.5 is encoded to about 0.735, which gives 188, while alpha stays linear and gives 128.
    // Integer formats take the number itself, and float formats its raw bytes.
    const Case cases[] = {
        {Format::RGBA8_UNORM, {0.25f, 0.5f, 1.5f, -1.f}, {64, 128, 255, 0}},
        {Format::BGRA8_UNORM, {1.f, 0.5f, 0.f, 1.f}, {0, 128, 255, 255}},
        {Format::SRGBA8_UNORM, {0.5f, 0.f, 1.f, 0.5f}, {188, 0, 255, 128}},
        {Format::RG8_UNORM, {0.f, 1.f, 0.f, 0.f}, {0, 255}},
        {Format::R32_UINT, {7.f, 0.f, 0.f, 0.f}, {7, 0, 0, 0}},
        {Format::RGBA8_UINT, {1.f, 2.f, 3.f, 4.f}, {1, 2, 3, 4}},
        {Format::RG32_FLOAT, {0.5f, -2.f, 0.f, 0.f}, floats({0.5f, -2.f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetFormatInfo(c.format).name);
        TextureDesc desc;
        desc.width = desc.height = 4;
        desc.mipLevels = 2;
        desc.format = c.format;
        TextureHandle texture = m_Device->createTexture(desc);
        StagingTextureHandle staging = m_Device->createStagingTexture(desc, CpuAccessMode::Read);
        CommandListHandle list = m_Device->createCommandList();
        list->open();
        // The set covers one mip from mip 0 and one slice from slice 0, so mip 1 must keep its
        // contents.
        list->clearTextureFloat(texture, {0, 1, 0, 1}, c.color);
        list->copyTexture(staging, TextureSlice{}, texture, TextureSlice{});
        // Mip 1 is copied out as well, to show that the clear did not spill into it.
        list->copyTexture(staging, TextureSlice{.mipLevel = 1}, texture, TextureSlice{.mipLevel = 1});
        list->close();
        Execute(list);
        auto* mip0 = static_cast<const uint8_t*>(m_Device->mapStagingTexture(staging, TextureSlice{}, CpuAccessMode::Read, nullptr));
        ASSERT_NE(mip0, nullptr);
        // Walks the 4x4 texels as one run with no row pitch, which works because staging rows are
        // packed.
        for (size_t texel = 0; texel < 16; ++texel)
            ASSERT_EQ(std::vector<uint8_t>(mip0 + texel * c.texel.size(), mip0 + (texel + 1) * c.texel.size()), c.texel) << texel;
        auto* mip1 = static_cast<const uint8_t*>(
            m_Device->mapStagingTexture(staging, TextureSlice{.mipLevel = 1}, CpuAccessMode::Read, nullptr));
        // Mip 1 has 2x2 texels. It was not written, so its 4 * texel size bytes must still be the
        // zeros of a new texture.
        EXPECT_EQ(std::count(mip1, mip1 + 4 * c.texel.size(), 0), std::ptrdiff_t(4 * c.texel.size()));
    }
    EXPECT_TRUE(m_Messages.Take().empty());
}

TEST_F(NullDeviceTest, BadCreationsReportTheCallAndReturnNull)
{
    TextureHandle texture = Texture(Format::RGBA8_UNORM, 4, "Albedo");
    TextureHandle other = Texture(Format::RGBA8_UNORM, 8, "Bigger", true);
    BufferHandle gpuOnly = m_Device->createBuffer({.byteSize = 16, .debugName = "GpuOnly"});
    // One binding, a texture SRV at slot 0. The set items below miss it by type alone or by slot
    // alone, which tells the two lookups apart.
    BindingLayoutDesc layoutDesc{.visibility = ShaderType::Pixel, .bindings = {{0, ResourceType::Texture_SRV, 1}}};
    BindingLayoutHandle layout = m_Device->createBindingLayout(layoutDesc);
    // These objects must also be created without a message, or the first case would find more than
    // one.
    ASSERT_TRUE(texture && other && gpuOnly && layout);

    struct Case {
        const char* name;
        // Returns true when the call gave null. The call is wrapped so that it runs inside the
        // loop, right before its own Take; run while the table is built, the errors would pile up
        // ahead of the first case.
        std::function<bool()> refused;
        const char* message;
    };
    // One more than the 16 attributes allowed.
    const std::vector<VertexAttributeDesc> attributes(17, VertexAttributeDesc{"a", Format::R32_FLOAT});
    const Case cases[] = {
        {"format UNKNOWN", [&] { return !Texture(Format::UNKNOWN, 4, "NoFormat"); }, "createTexture: texture 'NoFormat' has no known format"},
        {"size 0", [&] { return !Texture(Format::RGBA8_UNORM, 0, "Empty"); }, "createTexture: texture 'Empty' has a zero size"},
        {"map without CPU access", [&] { return !m_Device->mapBuffer(gpuOnly, CpuAccessMode::Read); }, "mapBuffer: buffer 'GpuOnly' was not created with CPU access"},
        {"set item of a type the layout lacks", [&] {
             return !m_Device->createBindingSet(BindingSetDesc().addItem(BindingSetItem::Texture_UAV(0, texture)), layout);
         }, "createBindingSet: the layout has no Texture_UAV at slot 0"},
        {"set item of a slot the layout lacks", [&] {
             return !m_Device->createBindingSet(BindingSetDesc().addItem(BindingSetItem::Texture_SRV(3, texture)), layout);
         }, "createBindingSet: the layout has no Texture_SRV at slot 3"},
        {"format view of a texture that is not typeless", [&] {
             // The formats differ just in the sRGB encoding, yet the view is refused because the
             // texture has a fixed format.
             return !m_Device->createBindingSet(
                 BindingSetDesc().addItem(BindingSetItem::Texture_SRV(0, texture, Format::SRGBA8_UNORM)), layout);
         }, "createBindingSet: texture 'Albedo' is viewed as SRGBA8_UNORM at Texture_SRV slot 0 but was not created typeless"},
        {"17 attributes", [&] { return !m_Device->createInputLayout(attributes.data(), 17, nullptr); }, "createInputLayout: 17 attributes, at most 16"},
        {"push range above the limit", [&] {
             return !m_Device->createBindingLayout({.visibility = ShaderType::All, .bindings = {{0, ResourceType::PushConstants, 132}}});
         }, "createBindingLayout: push constants of 132 bytes"},
        {"Minimum reduction without min/max filtering", [&] {
             SamplerDesc desc;
             desc.reductionType = SamplerReductionType::Minimum;
             return !m_Device->createSampler(desc);
         }, "createSampler: sampler with Minimum reduction needs samplerFilterMinmax"},
        {"attachments of different sizes", [&] {
             FramebufferDesc desc;
             desc.addColorAttachment(texture).addColorAttachment(other);
             return !m_Device->createFramebuffer(desc);
         }, "createFramebuffer: attachment 'Bigger' is 8x8, the others 4x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused());
        const auto messages = m_Messages.Take();
        // Stops the test before messages[0] is read from an empty list, and requires that one
        // mistake causes no follow-up errors.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].severity, MessageSeverity::Error);
        EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
    }
}

TEST_F(NullDeviceTest, ShadersWithoutASoundSpirvHeaderAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        // Needed for the row with 18 bytes, four and a half words, since a vector of words cannot
        // have such a size.
        size_t byteSize; // 0: all the words
        const char* message;
    };
    // A row spoils one property and keeps the others usable: the junk row has six words and so
    // passes the length check. Version words hold the major number in the third byte and the minor
    // in the second, so 0x00010600 is 1.6, the highest accepted, and 0x00010700 is 1.7. Bound
    // 0x400000 is 4194304, one past the limit.
    const Case cases[] = {
        {"a partial word", {0x07230203, 0x00010000, 0, 1, 0}, 18, "18 bytes of code are not a whole number of 4-byte words"},
        {"shorter than the header", {0x07230203, 0x00010000, 0, 1}, 0, "4 words of code are shorter than the 5-word SPIR-V header"},
        {"junk words", {0xDEADBEEF, 0x12345678, 0, 1, 0, 7}, 0, "the magic number is 0xdeadbeef, not 0x07230203"},
        {"the magic of the other byte order", {0x03022307, 0x00010000, 0, 1, 0}, 0, "the magic number is 0x03022307"},
        {"version 2.0", {0x07230203, 0x00020000, 0, 1, 0}, 0, "the version word 0x00020000 is not SPIR-V 1.0 to 1.6"},
        {"version 1.7", {0x07230203, 0x00010700, 0, 1, 0}, 0, "the version word 0x00010700"},
        {"bound 0", {0x07230203, 0x00010600, 0, 0, 0}, 0, "the id bound 0 is not between 1 and 4194303"},
        {"bound past the limit", {0x07230203, 0x00010000, 0, 0x400000, 0}, 0, "the id bound 4194304"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t size = c.byteSize ? c.byteSize : c.words.size() * 4;
        EXPECT_FALSE(m_Device->createShader({ShaderType::Pixel, "Broken.frag"}, c.words.data(), size));
        const auto messages = m_Messages.Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].severity, MessageSeverity::Error);
        EXPECT_NE(messages[0].text.find("createShader: shader 'Broken.frag' is not a SPIR-V module: "), std::string::npos)
            << messages[0].text;
        EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
    }
    // The bare header is accepted although no instructions follow it, so the other tests can use
    // kWords for any shader stage.
    EXPECT_TRUE(m_Device->createShader({ShaderType::Pixel, "Header.frag"}, kWords, sizeof(kWords)));
    EXPECT_TRUE(m_Messages.Take().empty());
}

TEST_F(NullDeviceTest, BadRecordingsAreSkipped)
{
    BufferHandle buffer = m_Device->createBuffer({.byteSize = 16, .debugName = "Small"});
    TextureHandle texture = Texture(Format::RGBA8_UNORM, 4, "Albedo");
    ComputePipelineDesc computeDesc;
    computeDesc.CS = m_Device->createShader({ShaderType::Compute, "Fill.comp"}, kWords, sizeof(kWords));
    // Declares a range of 16 bytes, so the 20 bytes pushed in the last case are too many although
    // the source array holds 64.
    computeDesc.bindingLayouts.push_back(
        m_Device->createBindingLayout({.visibility = ShaderType::Compute, .bindings = {{0, ResourceType::PushConstants, 16}}}));
    ComputePipelineHandle compute = m_Device->createComputePipeline(computeDesc);
    ASSERT_TRUE(buffer && texture && compute);
    const std::vector<uint8_t> bytes(64);

    struct Case {
        const char* name;
        std::function<void(ICommandList*)> record;
        const char* message;
    };
    // The limits are missed narrowly: 8 bytes at offset 12 end at 20 in a 16-byte buffer, and the
    // texture has one mip and one slice, so index 1 of either is already outside.
    const Case cases[] = {
        {"writeBuffer past the end", [&](ICommandList* l) { l->writeBuffer(buffer, bytes.data(), 8, 12); }, "writeBuffer: 8 bytes at offset 12 run past the end of buffer 'Small'"},
        {"writeTexture beyond its mips", [&](ICommandList* l) { l->writeTexture(texture, 0, 1, bytes.data(), 0); }, "writeTexture: mip 1 slice 0 lies beyond texture 'Albedo'"},
        {"writeTexture beyond its slices", [&](ICommandList* l) { l->writeTexture(texture, 1, 0, bytes.data(), 0); }, "writeTexture: mip 0 slice 1 lies beyond texture 'Albedo'"},
        {"drawIndexed without a pipeline", [&](ICommandList* l) { l->drawIndexed({.vertexCount = 3}); }, "drawIndexed: no graphics pipeline"},
        {"push constants above the range", [&](ICommandList* l) {
             l->setComputeState({compute, {}});
             l->setPushConstants(bytes.data(), 20);
         }, "setPushConstants: 20 bytes, the pipeline's range holds 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandListHandle list = m_Device->createCommandList();
        list->open();
        c.record(list);
        // A refused call does not spoil its list, which still closes and executes without a second
        // message.
        list->close();
        Execute(list);
        const auto messages = m_Messages.Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
        // The refused call must be absent from the trace. SetComputeState is allowed because the
        // push constant case sets a valid pipeline first.
        for (const null::Call& call : m_Device->takeTrace())
            EXPECT_TRUE(call.kind == null::CallKind::Open || call.kind == null::CallKind::Close ||
                        call.kind == null::CallKind::SetComputeState);
    }

    // An open list refuses the whole submission, the closed one beside it included.
    CommandListHandle closed = m_Device->createCommandList();
    closed->open();
    closed->close();
    CommandListHandle open = m_Device->createCommandList();
    open->open();
    // The valid list goes first, so an empty trace shows that the lists are checked before any of
    // them runs. Positions in the message count from 0: list 1 of 2 is the second.
    ICommandList* lists[] = {closed, open};
    EXPECT_EQ(m_Device->executeCommandLists(lists, 2), 0u);
    EXPECT_TRUE(m_Device->takeTrace().empty());
    EXPECT_NE(m_Messages.Take().at(0).text.find("executeCommandLists: list 1 of 2 is still open"), std::string::npos);
}

TEST_F(NullDeviceTest, ObjectsLiveAsLongAsTheirLastHolder)
{
    BindingLayoutHandle layout =
        m_Device->createBindingLayout({.visibility = ShaderType::Pixel, .bindings = {{0, ResourceType::Texture_SRV, 1}}});
    TextureHandle texture = Texture(Format::RGBA8_UNORM, 4, "Held");
    BindingSetHandle set = m_Device->createBindingSet(BindingSetDesc().addItem(BindingSetItem::Texture_SRV(0, texture)), layout);
    ASSERT_TRUE(set);
    // A plain pointer holds no reference. Reading through it after both handles are cleared works
    // because the binding set keeps the texture alive.
    ITexture* raw = texture;
    texture = nullptr;
    layout = nullptr;
    EXPECT_EQ(raw->getDesc().debugName, "Held");
    // The set, the texture and the layout. The set holds the last references to the other two, so
    // releasing it brings the count to 0.
    EXPECT_EQ(m_Device->liveObjectCount(), 3u);
    set = nullptr;
    EXPECT_EQ(m_Device->liveObjectCount(), 0u);

    // The checking wrapper keeps its inner device: the caller's handle may go first.
    IDevice* inner = m_Device;
    DeviceHandle checked = validation::CreateValidationLayer(m_Device);
    m_Device = nullptr;
    EXPECT_EQ(inner->refCount(), 1u);
    // Creating a texture through the wrapper shows that the inner device still works without the
    // caller's handle.
    EXPECT_TRUE(checked->createTexture(TextureDesc{.format = Format::R8_UNORM}));
    EXPECT_EQ(checked->getGraphicsAPI(), GraphicsAPI::None);
}
