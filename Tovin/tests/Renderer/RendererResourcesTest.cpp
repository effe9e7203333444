/*
 * Tests what the renderer creates and how its textures, cubes and buffers treat good and bad data.
 * Init is checked through the built-in objects and the log, then shutdown must leave no live
 * object on the null device. The other device tests use a NullDeviceScope without a full renderer
 * and read uploaded bytes back to compare them with the source. Failing input is expected to log
 * an exact message and fall back to a defined state, except for a texture size out of range, which
 * ends the process. Captured logs are cleared between steps so that each check sees only its own
 * messages.
 */
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/StandInCalls.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/ShaderPack.h"
#include "Tovin/Renderer/VulkanShader.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Renderer/VertexBuffer.h"

namespace Tovin::Testing {
namespace {


TEST(RendererResources, HilbertIndexCoversTheGridOnce)
{
    struct Case {
        uint16_t x, y, index;
    };
    // The same six points are read from the lookup texture in the device test, so function and
    // texture must agree on them.
    for (const Case& c : { Case { 0, 0, 0 }, Case { 1, 0, 1 }, Case { 1, 1, 2 }, Case { 0, 1, 3 }, Case { 63, 0, 4095 },
                           Case { 0, 63, 1365 } })
        EXPECT_EQ(Renderer::HilbertIndex(c.x, c.y), c.index) << c.x << "," << c.y;
    std::set<uint16_t> seen;
    for (uint16_t y = 0; y < 64; y++)
        for (uint16_t x = 0; x < 64; x++)
            seen.insert(Renderer::HilbertIndex(x, y));
    // 4096 distinct values with a maximum of 4095 leave no gap: each index from 0 to 4095 belongs
    // to exactly one cell.
    EXPECT_EQ(seen.size(), 4096u);
    EXPECT_EQ(*seen.rbegin(), 4095u);
}

TEST(RendererResources, InitLoadsTheBuiltInShadersAndObjects)
{
    // Created before the renderer, so the warnings raised during Init are captured.
    LogCapture log;
    RendererScope renderer;
    // Every built-in shader from the build's pack, stage handles and layouts made on the device.
    {
        // The block ends this reference early. Held any longer, it would keep shaders alive and
        // spoil the live object count after shutdown.
        Ref<ShaderLibrary> library = Renderer::GetShaderLibrary();
        ASSERT_NE(library->GetShaderPack(), nullptr);
        EXPECT_EQ(library->GetShaderPack()->GetPath(), ShaderPackPath());
        EXPECT_EQ(library->GetShaders().size(), 62u);
        EXPECT_EQ(library->Get("Renderer2D_Line")->GetName(), "Renderer2D_Line");
        // The hash comes from the resource path of the source, not from the short name used for
        // the lookup.
        EXPECT_EQ(library->Get("SSR")->GetHash(), Identifier("Resources/Shaders/PostProcessing/SSR.glsl").GetHash());
        for (const auto& [name, shader] : library->GetShaders())
            EXPECT_EQ(shader.As<VulkanShader>()->GetBindingLayouts().size(), shader.As<VulkanShader>()->GetShaderDescriptorSets().size()) << name;
        EXPECT_EQ(library->Get("TexturePass")->GetShaderHandles().size(), 2u);
    }

    EXPECT_EQ(Renderer::GetWhiteTexture()->GetSpecification().DebugName, "Renderer-WhiteTexture");
    EXPECT_EQ(Renderer::GetHilbertLut()->GetFormat(), ImageFormat::RED16UI);
    // A side of 64 halves down to 1 in seven levels: 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(Renderer::GetHilbertLut()->GetMipLevelCount(), 7u);
    // Both maps are the same black cube, so an empty environment needs no textures of its own.
    EXPECT_EQ(Renderer::GetEmptyEnvironment()->RadianceMap, Renderer::GetBlackCubeTexture());
    EXPECT_EQ(Renderer::GetEmptyEnvironment()->IrradianceMap, Renderer::GetBlackCubeTexture());
    EXPECT_EQ(Renderer::GetQuadVertexBuffer()->GetSize(), 80u);
    EXPECT_EQ(Renderer::GetQuadIndexBuffer()->GetCount(), 6u);
    EXPECT_EQ(Renderer::GetCapabilities().Vendor, "Unknown");
    EXPECT_EQ(Renderer::GetCapabilities().Device, "Null Device");
    EXPECT_EQ(Renderer::GetCapabilities().Version, "0");

    // The three start-up macros have no shaders yet; a repeated value is ignored, a changed one is not.
    const std::string text = log.Text();
    for (const char* macro : { "__TV_REFLECTION_OCCLUSION_METHOD", "__TV_AO_METHOD", "__TV_GTAO_COMPUTE_BENT_NORMALS" })
        EXPECT_NE(text.find(std::string("warning: [Renderer] No shaders with ") + macro + " macro found"), std::string::npos) << macro;
    // Drops the start-up messages, so the empty log below proves that setting "2" again did
    // nothing.
    log.Clear();
    Renderer::SetGlobalMacroInShaders("__TV_AO_METHOD", "2");
    EXPECT_EQ(log.Text(), "");
    // The value differs from the stored "2", so the shaders are searched again and the warning
    // returns.
    Renderer::SetGlobalMacroInShaders("__TV_AO_METHOD", "1");
    EXPECT_EQ(log.Text(), "warning: [Renderer] No shaders with __TV_AO_METHOD macro found\n");
    // No shader uses the macro, so changing it marked none as dirty.
    EXPECT_FALSE(Renderer::UpdateDirtyShaders());

    // Shared objects go with the renderer: nothing of the device is left.
    EXPECT_NE(Renderer::GetLinearSampler(), nullptr);
    EXPECT_NE(Renderer::GetSharedSpotShadowAtlas(64), nullptr);
    // Fetched while the renderer still knows its device; the object itself is used after the
    // shutdown.
    auto* device = static_cast<rhi::null::IDevice*>(Renderer::GetDevice());
    renderer.Shutdown();
    device->takeTrace(); // the recorded calls hold their resources
    EXPECT_EQ(device->liveObjectCount(), 0u);
    EXPECT_EQ(Renderer::GetWhiteTexture(), nullptr);
    // Without a renderer a library of its own still knows the built-in shaders.
    Ref<ShaderLibrary> offline = Renderer::GetShaderLibrary();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->GetShaders().size(), 62u);
    // The second call returns the same library instead of building another.
    EXPECT_EQ(Renderer::GetShaderLibrary(), offline);
}

TEST(RendererResources, TextureSizesAndMips)
{
    NullDeviceScope device;
    TextureSpecification spec;
    spec.Width = 1024;
    spec.Height = 512;
    Ref<Texture2D> texture = Ref<Texture2D>::Create(spec);
    // The smaller side sets the count: 512 reaches 1 after ten levels, where 1024 would give
    // eleven.
    EXPECT_EQ(texture->GetMipLevelCount(), 10u);
    // At level 9 the sides are 1024 >> 9 = 2 and 512 >> 9 = 1.
    EXPECT_EQ(texture->GetMipSize(9), glm::uvec2(2, 1));
    EXPECT_EQ(texture->GetTexture()->getDesc().mipLevels, 10u);
    // Sizes that are not powers of two round down at each step: 1000, 500, 250, 125, 62, 31, 15,
    // 7, 3, 1. For 1 x 4096 the short side is 1 already, so there is a single level.
    EXPECT_EQ(CalculateMipCount(1000, 1000), 10u);
    EXPECT_EQ(CalculateMipCount(1, 4096), 1u);

    // 4x4 RGBA without data: 64 zero bytes.
    spec.Width = spec.Height = 4;
    spec.GenerateMips = false;
    Ref<Texture2D> empty = Ref<Texture2D>::Create(spec);
    EXPECT_EQ(ReadTextureLayer(device.Device(), empty->GetTexture()), std::vector<uint8_t>(64, 0));
}

TEST(RendererResources, TexturesOwnAnImageAndTakeACachedSampler)
{
    NullDeviceScope device;
    TextureSpecification spec;
    spec.Width = spec.Height = 2;
    spec.GenerateMips = false;
    spec.SamplerFilter = SamplerFilterMode::Nearest;
    const uint32_t pixels[4] = { 1, 2, 3, 4 };
    Ref<Texture2D> texture = Ref<Texture2D>::Create(spec, Buffer(pixels, sizeof(pixels)));
    const ImageSpecification& image = texture->GetImage()->GetSpecification();
    EXPECT_TRUE(image.MutableFormat);
    EXPECT_TRUE(image.Transfer);
    // The image makes no sampler itself; the texture fetches one from the shared cache and puts it
    // into the descriptor info.
    EXPECT_FALSE(image.CreateSampler);
    EXPECT_EQ(texture->GetType(), TextureType::Texture2D);
    // Pointer equality: texture and image share one descriptor record, so a change to it is seen
    // through both.
    EXPECT_EQ(texture->GetDescriptorInfo(), texture->GetImage()->GetDescriptorInfo());
    EXPECT_EQ(texture->GetDescriptorInfo()->State, rhi::ResourceStates::ShaderResource);
    ASSERT_NE(texture->GetSampler(), nullptr);
    EXPECT_EQ(texture->GetDescriptorInfo()->Sampler, texture->GetSampler()->GetHandle());
    EXPECT_EQ(texture->GetSampler()->GetSpecification().AddressMode, rhi::SamplerAddressMode::Wrap);
    EXPECT_FALSE(texture->GetSampler()->GetSpecification().MinFilter);
    // Equal specifications lead to the same cached sampler, although the two textures have
    // separate images.
    Ref<Texture2D> same = Ref<Texture2D>::Create(spec, Buffer(pixels, sizeof(pixels)));
    EXPECT_EQ(same->GetSampler(), texture->GetSampler());
    const std::vector<uint8_t> uploaded = ReadTextureLayer(device.Device(), texture->GetTexture());
    ASSERT_GE(uploaded.size(), sizeof(pixels));
    EXPECT_EQ(std::memcmp(uploaded.data(), pixels, sizeof(pixels)), 0);
    EXPECT_EQ(texture->GetPixelBuffer().Data, nullptr); // uploaded, not kept

    // Too few pixels: an error, and the image starts zeroed.
    {
        LogCapture log;
        // 2 x 2 RGBA texels need 16 bytes and only 8 are given, so nothing is uploaded, not even
        // the part that is there.
        Ref<Texture2D> shortData = Ref<Texture2D>::Create(spec, Buffer(pixels, 8));
        EXPECT_TRUE(log.Contains("error: [Renderer] Texture2D::Texture2D - 8 bytes do not fit 16 bytes ('')\n")) << log.Text();
        EXPECT_EQ(ReadTextureLayer(device.Device(), shortData->GetTexture()), std::vector<uint8_t>(16, 0));
    }

    // The pixel-write cycle uploads the written pixels and keeps them for the next cycle.
    texture->BeginPixelWrite();
    // Copies the fourth value, 4, over the first texel; its low byte comes first in memory, so
    // byte 0 reads back as 4.
    texture->GetPixelBuffer().Write(pixels + 3, 4, 0);
    texture->EndPixelWrite();
    EXPECT_EQ(ReadTextureLayer(device.Device(), texture->GetTexture())[0], 4u);
    EXPECT_NE(texture->GetPixelBuffer().Data, nullptr);

    // A file texture without a name is named after its path; its image keeps the empty name.
    Ref<Texture2D> file = Ref<Texture2D>::Create(TextureSpecification(), std::filesystem::path("no/such/file.png"));
    EXPECT_EQ(file->GetSpecification().DebugName, "no/such/file.png");
    EXPECT_EQ(file->GetImage()->GetSpecification().DebugName, "");

    // Created without specification or data, a cube gets a storage image and still has a sampler.
    Ref<TextureCube> cube = Ref<TextureCube>::Create();
    EXPECT_EQ(cube->GetType(), TextureType::TextureCube);
    EXPECT_EQ(cube->GetImage()->GetSpecification().Usage, ImageUsage::Storage);
    EXPECT_EQ(cube->GetTexture()->getDesc().dimension, rhi::TextureDimension::TextureCube);
    EXPECT_NE(cube->GetDescriptorInfo()->Sampler, nullptr);
}

TEST(RendererResources, TextureFailuresAndFallbacks)
{
    NullDeviceScope device;
    LogCapture log;
    TextureSpecification spec;
    spec.Format = ImageFormat::RGB;
    spec.Width = spec.Height = 4;
    spec.DebugName = "x";
    // The device cannot make a texture of this three-channel format. The texture object still
    // exists, but its handle is null, so callers have to check the handle.
    Ref<Texture2D> rgb = Ref<Texture2D>::Create(spec);
    EXPECT_EQ(rgb->GetTexture(), nullptr);
    EXPECT_TRUE(log.Contains("error: Image2D::RT_Invalidate - Failed to create GPU texture 'x'  (4x4, format 9)\n")) << log.Text();

    // A missing file falls back to the error texture; without that file, to one magenta texel.
    log.Clear();
    // Both paths fail here, so two errors are logged and the magenta texel is used. The
    // specification keeps the requested path as its name, which shows what was missing.
    Ref<Texture2D> missing = Ref<Texture2D>::Create(TextureSpecification(), std::filesystem::path("no/such/file.png"));
    EXPECT_TRUE(log.Contains("error: Failed to load texture from file: no/such/file.png\n"));
    EXPECT_TRUE(log.Contains("error: Error texture 'Resources/Textures/ErrorTexture.png' could not be loaded\n")) << log.Text();
    EXPECT_EQ(missing->GetSpecification().DebugName, "no/such/file.png");
    ASSERT_NE(missing->GetTexture(), nullptr);
    EXPECT_EQ(ReadTextureLayer(device.Device(), missing->GetTexture()), (std::vector<uint8_t> { 0xFF, 0x00, 0xFF, 0xFF }));

    // Without pixels a resized texture becomes a storage image, unless its format cannot be one.
    for (ImageFormat format : { ImageFormat::RGBA, ImageFormat::SRGBA }) {
        TextureSpecification resized;
        resized.Format = format;
        resized.GenerateMips = false;
        // Starts with one real texel and plain texture usage, so the change of usage below can
        // only come from Resize. The temporary vector lives until the end of this statement.
        Ref<Texture2D> texture = Ref<Texture2D>::Create(resized, Buffer(std::vector<uint8_t>(4, 7).data(), 4));
        EXPECT_EQ(texture->GetImage()->GetSpecification().Usage, ImageUsage::Texture);
        texture->Resize(8, 8);
        ASSERT_NE(texture->GetTexture(), nullptr);
        EXPECT_EQ(texture->GetTexture()->getDesc().width, 8u);
        EXPECT_EQ(texture->GetImage()->GetSpecification().Usage, format == ImageFormat::RGBA ? ImageUsage::Storage : ImageUsage::Texture)
            << ImageFormatName(format);
        // The initial state follows the usage: unordered access for the storage image, shader
        // resource for the other.
        EXPECT_EQ(texture->GetTexture()->getDesc().initialState,
                  format == ImageFormat::RGBA ? rhi::ResourceStates::UnorderedAccess : rhi::ResourceStates::ShaderResource);
    }
}

TEST(RendererResourcesDeathTest, TextureSizeOutsideTheRangeIsFatal)
{
    // One width below the valid range and one above it. EXPECT_EXIT runs the creation in a child
    // process, so the fatal exit does not end the test run.
    for (uint32_t width : { 0u, 65536u }) {
        TextureSpecification spec;
        spec.Width = width;
        EXPECT_EXIT(Ref<Texture2D>::Create(spec), testing::ExitedWithCode(1),
                    "Verify Failed \\(Tovin/src/Tovin/Renderer/Texture:[0-9]+\\) : Texture '' has the size");
    }
}

TEST(RendererResources, CubeFacesAndLiveCount)
{
    NullDeviceScope device;
    LogCapture log;
    TextureSpecification spec;
    spec.GenerateMips = false;
    // Six faces of one RGBA texel. Each byte equals its own offset, so a swapped or shifted face
    // shows at once: face 2 must read 8, 9, 10, 11.
    const uint8_t faces[24] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 };
    {
        Ref<TextureCube> cube = Ref<TextureCube>::Create(spec, Buffer(faces, sizeof(faces)));
        EXPECT_EQ(cube->GetTexture()->getDesc().arraySize, 6u);
        for (uint32_t face = 0; face < 6; face++)
            EXPECT_EQ(ReadTextureLayer(device.Device(), cube->GetTexture(), face), std::vector<uint8_t>(faces + 4 * face, faces + 4 * face + 4));
    }
    // Both messages show 1: creation logs after counting the cube, destruction before uncounting
    // it. The end of the block above has already destroyed it, and the count matches only if no
    // other cube is alive.
    EXPECT_TRUE(log.Contains("warning: Creating TextureCube (LIVE REFS=1)\n"));
    EXPECT_TRUE(log.Contains("warning: Destroying TextureCube (LIVE REFS=1)\n"));
    EXPECT_EQ(TextureCube::GetLiveCount(), 0u);

    // Data short of six faces is refused and nothing is written.
    log.Clear();
    Ref<TextureCube> shortData = Ref<TextureCube>::Create(spec, Buffer(faces, 8));
    EXPECT_TRUE(log.Contains("error: [Renderer] TextureCube::TextureCube - 8 bytes do not fit 24 bytes ('')\n")) << log.Text();
    // The last face is read, which 8 bytes could not have reached, and the first two faces would
    // have fitted; the error shows that the whole upload was refused.
    EXPECT_EQ(ReadTextureLayer(device.Device(), shortData->GetTexture(), 5), std::vector<uint8_t>(4, 0));
}

TEST(RendererResources, ImageDecoding)
{
    TempDirectory directory;
    // 3 x 2 RGBA texels, 24 bytes, written below with a row stride of 3 * 4 = 12.
    const uint8_t grey[24] = { 9, 9, 9, 255, 80, 80, 80, 255, 200, 200, 200, 255, 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255 };
    const std::filesystem::path png = directory.Path() / "grey.png";
    ASSERT_TRUE(ImageFiles::WritePng(png, 3, 2, grey, 12));

    struct Case {
        ImageFormat request, result;
    };
    for (const Case& c : { Case { ImageFormat::RGBA, ImageFormat::RGBA }, Case { ImageFormat::SRGB, ImageFormat::SRGBA } }) {
        // The format is passed in and out: the request goes in and the format of the decoded
        // pixels comes back. SRGB turns into SRGBA because the result has four channels, while
        // RGBA stays as it is.
        ImageFormat format = c.request;
        uint32_t width = 0, height = 0;
        Buffer pixels = TextureImporter::ToBufferFromFile(png, format, width, height);
        EXPECT_EQ(format, c.result);
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        ASSERT_EQ(pixels.Size, 24u);
        EXPECT_EQ(std::memcmp(pixels.Data, grey, 24), 0);
        // The caller owns the decoded buffer and has to release it.
        pixels.Release();
    }

    ImageFormat format = ImageFormat::SRGB;
    // 7 is a marker that shows whether a failed decode touches the sizes.
    uint32_t width = 7, height = 7;
    EXPECT_EQ(TextureImporter::ToBufferFromFile(directory.Path() / "none.png", format, width, height).Data, nullptr);
    // A missing file fails before the format is adjusted, so the request is unchanged.
    EXPECT_EQ(format, ImageFormat::SRGB);
    // Begins like a PNG and then breaks off into other bytes, so decoding fails on the content.
    const uint8_t damaged[16] = { 0x89, 'P', 'N', 'G', 1, 2, 3 };
    EXPECT_EQ(TextureImporter::ToBufferFromMemory(Buffer(damaged, sizeof(damaged)), format, width, height).Data, nullptr);
    // Here the format has already been changed when decoding fails. Callers should judge success
    // by the data pointer and not by the format.
    EXPECT_EQ(format, ImageFormat::SRGBA);
    EXPECT_EQ(width, 7u);

    // A buffer texture of height 0 decodes its buffer.
    NullDeviceScope device;
    Buffer file = FileSystem::ReadBytes(png);
    TextureSpecification spec;
    // Height 0 marks the buffer as an encoded file rather than raw pixels; the real size, 3 x 2,
    // comes from decoding.
    spec.Height = 0;
    spec.GenerateMips = false;
    Ref<Texture2D> decoded = Ref<Texture2D>::Create(spec, file);
    // The texture has decoded the bytes by now, so the file buffer can go before the texture is
    // checked.
    file.Release();
    EXPECT_EQ(decoded->GetSize(), glm::uvec2(3, 2));
    std::vector<uint8_t> back = ReadTextureLayer(device.Device(), decoded->GetTexture());
    // Only the first row, 12 bytes, is compared, which holds whatever padding follows each row.
    EXPECT_EQ(std::memcmp(back.data(), grey, 12), 0);
}

TEST(RendererResources, VertexAndIndexBuffers)
{
    NullDeviceScope device;
    LogCapture log;
    const uint32_t indices[6] = { 0, 1, 2, 2, 3, 0 };
    Ref<IndexBuffer> index = Ref<IndexBuffer>::Create(Buffer(indices, sizeof(indices)));
    // Six 32-bit indices take 24 bytes, and the count is that size divided by 4.
    EXPECT_EQ(index->GetSize(), 24u);
    EXPECT_EQ(index->GetCount(), 6u);

    // Larger than the vertex buffer, with each byte equal to its position, so the copied range can
    // be read off the values.
    std::vector<uint8_t> source(96);
    for (size_t i = 0; i < source.size(); i++)
        source[i] = uint8_t(i);
    Ref<VertexBuffer> dynamic = Ref<VertexBuffer>::Create(uint64_t(64));
    // The offset 16 applies to the source, not to the buffer: source bytes 16 to 79 land at the
    // start of the buffer and fill all 64 bytes.
    dynamic->SetData(source.data(), 64, 16);
    auto* bytes = static_cast<const uint8_t*>(device.Device()->mapBuffer(dynamic->GetHandle(), rhi::CpuAccessMode::Read));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 64), std::vector<uint8_t>(source.begin() + 16, source.begin() + 80));
    // Unmapped before the next SetData, so the buffer is not written while it is mapped for
    // reading.
    device.Device()->unmapBuffer(dynamic->GetHandle());

    // One byte more than the buffer holds: the call reports an error instead of writing a
    // shortened range.
    dynamic->SetData(source.data(), 65, 0);
    EXPECT_EQ(WithoutTrace(log.Text()), "error: [Renderer] VertexBuffer::RT_SetData - 65 bytes do not fit 64 bytes ('VertexBuffer')\n");
}

} // namespace
} // namespace Tovin::Testing
