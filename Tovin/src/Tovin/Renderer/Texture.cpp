#include <cstring>
#include <map>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/GpuUpload.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"

namespace Tovin {

namespace {

constexpr const char* kErrorTexturePath = "Resources/Textures/ErrorTexture.png";
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// No lock: cubes are created and destroyed on one thread at a time.
std::map<rhi::ITexture*, TextureCube*> s_LiveTextureCubes;

void VerifySize(const TextureSpecification& spec)
{
    TV_CORE_VERIFY(spec.Width >= 1 && spec.Width <= 65535 && spec.Height >= 1 && spec.Height <= 65535,
                   "Texture '{}' has the size {}x{}; both sides must be in 1..65535", spec.DebugName, spec.Width, spec.Height);
}

// The error texture, or a 1x1 magenta image when even that cannot be read.
Buffer LoadErrorTexture(TextureSpecification& spec)
{
    const std::filesystem::path path = Renderer::ResolveResourcePath(kErrorTexturePath);
    Buffer pixels = TextureImporter::ToBufferFromFile(path, spec.Format, spec.Width, spec.Height);
    if (pixels.Data)
        return pixels;
    TV_CORE_ERROR("Error texture '{}' could not be loaded", path.string());
    spec.Format = ImageFormat::RGBA;
    spec.Width = spec.Height = 1;
    return Buffer::Copy(&kMagenta, 4);
}

rhi::TextureHandle CreateGpuTexture(const TextureSpecification& spec, uint32_t mips, bool storage, rhi::TextureDimension dimension,
                                    uint32_t layers)
{
    rhi::IDevice* device = Renderer::GetDevice();
    rhi::TextureHandle texture;
    const rhi::Format format = ImageFormatToRHI(spec.Format);
    if (device && format != rhi::Format::UNKNOWN) {
        rhi::TextureDesc desc;
        desc.width = spec.Width;
        desc.height = spec.Height;
        desc.mipLevels = mips;
        desc.arraySize = layers;
        desc.dimension = dimension;
        desc.format = format;
        desc.debugName = spec.DebugName;
        desc.isUAV = storage;
        desc.initialState = storage ? rhi::ResourceStates::UnorderedAccess : rhi::ResourceStates::ShaderResource;
        desc.keepInitialState = true;
        texture = device->createTexture(desc);
    }
    if (!texture)
        TV_CORE_ERROR_TAG("Renderer", "Image2D::RT_Invalidate - Failed to create GPU texture '{}'  ({}x{}, format {})", spec.DebugName,
                          spec.Width, spec.Height, uint32_t(spec.Format));
    return texture;
}

} // namespace

uint32_t CalculateMipCount(uint32_t width, uint32_t height)
{
    uint32_t side = std::min(width, height);
    uint32_t mips = 0;
    while (side) {
        mips++;
        side >>= 1;
    }
    return std::max(mips, 1u);
}

Texture2D::Texture2D(const TextureSpecification& specification, const std::filesystem::path& path)
    : m_Specification(specification), m_Path(path)
{
    LoadFromFile();
}

Texture2D::Texture2D(const TextureSpecification& specification, Buffer data) : m_Specification(specification)
{
    InitFromBuffer(data);
}

Texture2D::~Texture2D() { m_ImageData.Release(); }

void Texture2D::LoadFromFile()
{
    VerifySize(m_Specification);
    TV_CORE_INFO("loading image {}", m_Path.string());
    m_ImageData = TextureImporter::ToBufferFromFile(m_Path, m_Specification.Format, m_Specification.Width, m_Specification.Height);
    if (!m_ImageData.Data) {
        TV_CORE_ERROR("Failed to load texture from file: {}", m_Path.string());
        m_ImageData = LoadErrorTexture(m_Specification);
    }
    if (m_Specification.DebugName.empty())
        m_Specification.DebugName = m_Path.string();
    Invalidate();
}

void Texture2D::InitFromBuffer(Buffer data)
{
    TV_CORE_INFO("loading image from buffer");
    if (m_Specification.Height == 0) {
        m_ImageData = TextureImporter::ToBufferFromMemory(data, m_Specification.Format, m_Specification.Width, m_Specification.Height);
        if (!m_ImageData.Data)
            m_ImageData = LoadErrorTexture(m_Specification);
        VerifySize(m_Specification);
    } else {
        VerifySize(m_Specification);
        const uint64_t size = GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height);
        if (size > 0) {
            m_ImageData.Allocate(size);
            m_ImageData.ZeroInitialize();
            if (data.Data) {
                if (data.Size < size)
                    TV_CORE_ERROR_TAG("Renderer", "Texture2D::Texture2D - {} bytes do not fit {} bytes ('{}')", data.Size, size,
                                      m_Specification.DebugName);
                else
                    std::memcpy(m_ImageData.Data, data.Data, size);
            }
        }
        m_StorageImage = m_Specification.Storage;
    }
    Invalidate();
}

void Texture2D::Invalidate()
{
    const uint32_t mips = m_Specification.GenerateMips ? GetMipLevelCount() : 1;
    const bool hasPixels = m_ImageData.Data != nullptr;
    // Re-created without pixels, a texture becomes a storage image; depth and sRGB formats cannot be one.
    if (!hasPixels && !IsDepthFormat(m_Specification.Format) && !IsSRGBFormat(m_Specification.Format))
        m_StorageImage = true;
    m_Texture = CreateGpuTexture(m_Specification, mips, m_StorageImage, rhi::TextureDimension::Texture2D, 1);
    if (hasPixels && m_Texture) {
        const size_t rowPitch = size_t(GetImageFormatBPP(m_Specification.Format)) * m_Specification.Width;
        GpuUpload::Submit([&](rhi::ICommandList& list) { list.writeTexture(m_Texture, 0, 0, m_ImageData.Data, rowPitch, 0); });
    }
    if (hasPixels && m_Specification.GenerateMips && mips > 1) {
        if (m_Texture)
            GenerateMips();
        else
            TV_CORE_WARN("Texture2D::Invalidate - Skipping mip generation for '{}': image handle is invalid", m_Specification.DebugName);
    }
    m_ImageData.Release();
}

void Texture2D::GenerateMips()
{
    if (IsSRGBFormat(m_Specification.Format)) {
        TV_CORE_WARN("Texture2D::GenerateMips - Skipping compute-based mip generation for SRGB/SRGBA format texture '{}'. SRGB formats do "
                     "not support storage image operations required for compute shaders.",
                     m_Specification.DebugName);
        return;
    }
    m_GeneratedMips++;
}

void Texture2D::Resize(uint32_t width, uint32_t height)
{
    m_Specification.Width = width;
    m_Specification.Height = height;
    Invalidate();
}

TextureCube::TextureCube(const TextureSpecification& specification, Buffer data) : m_Specification(specification)
{
    if (data.Data) {
        const uint64_t needed = uint64_t(m_Specification.Width) * m_Specification.Height * 24;
        if (data.Size < needed)
            TV_CORE_ERROR_TAG("Renderer", "TextureCube::TextureCube - {} bytes do not fit {} bytes ('{}')", data.Size, needed,
                              m_Specification.DebugName);
        else
            m_LocalStorage = Buffer::Copy(data.Data, needed);
    }
    Invalidate();
}

TextureCube::~TextureCube()
{
    TV_CORE_WARN("Destroying TextureCube (LIVE REFS={})", s_LiveTextureCubes.size());
    Release();
    m_LocalStorage.Release();
}

size_t TextureCube::GetLiveCount() { return s_LiveTextureCubes.size(); }

void TextureCube::Invalidate()
{
    Release();
    const uint32_t mips = m_Specification.GenerateMips ? GetMipLevelCount() : 1;
    m_Texture = CreateGpuTexture(m_Specification, mips, true, rhi::TextureDimension::TextureCube, 6);
    if (!m_Texture)
        return;
    s_LiveTextureCubes[m_Texture.Get()] = this;
    TV_CORE_WARN("Creating TextureCube (LIVE REFS={})", s_LiveTextureCubes.size());
    if (m_LocalStorage.Data) {
        const uint64_t faceSize = m_LocalStorage.Size / 6;
        const size_t rowPitch = size_t(GetImageFormatBPP(m_Specification.Format)) * m_Specification.Width;
        GpuUpload::Submit([&](rhi::ICommandList& list) {
            for (uint32_t face = 0; face < 6; face++)
                list.writeTexture(m_Texture, face, 0, m_LocalStorage.Data + face * faceSize, rowPitch, 0);
        });
    }
}

void TextureCube::Release()
{
    if (m_Texture) {
        s_LiveTextureCubes.erase(m_Texture.Get());
        m_Texture = nullptr;
    }
}

void TextureCube::GenerateMips()
{
    TV_CORE_WARN("TextureCube {}: Generating mips for format {}", m_Specification.DebugName, uint32_t(m_Specification.Format));
    m_GeneratedMips++;
}

} // namespace Tovin
