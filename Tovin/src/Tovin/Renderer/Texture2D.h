#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "Tovin/Core/Buffer.h"
#include "Tovin/RHI/Texture.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/ImageFormat.h"

namespace Tovin {

enum class SamplerWrapMode : int32_t { None = 0, Clamp = 1, Repeat = 2 };
enum class SamplerFilterMode : int32_t { None = 0, Linear = 1, Nearest = 2 };

struct TextureSpecification {
    ImageFormat Format = ImageFormat::RGBA; // for decoded textures: the request on input, the result after
    uint32_t Width = 1;                     // 1..65535; replaced by the decoded size
    uint32_t Height = 1;                    // a buffer texture of height 0 takes its buffer as an encoded file
    SamplerWrapMode SamplerWrap = SamplerWrapMode::Repeat;
    SamplerFilterMode SamplerFilter = SamplerFilterMode::Linear;
    bool GenerateMips = true;
    bool Storage = false; // buffer textures: a storage image instead of a sampled one
    std::string DebugName;
};

// The mip count of a full chain: from the smaller side, floor(log2(min(width, height))) + 1.
uint32_t CalculateMipCount(uint32_t width, uint32_t height);

enum class TextureType : int32_t { None = 0, Texture2D = 1, TextureCube = 2 };

// A sampled texture over one image. The texture decides the image's specification and uploads its
// pixels; binding the texture binds its image's record.
class Texture : public RendererResource {
public:
    const ImageDescriptorInfo* GetDescriptorInfo() const override;
    virtual TextureType GetType() const = 0;

    const TextureSpecification& GetSpecification() const { return m_Specification; }
    ImageFormat GetFormat() const { return m_Specification.Format; }
    uint32_t GetWidth() const { return m_Specification.Width; }
    uint32_t GetHeight() const { return m_Specification.Height; }
    glm::uvec2 GetSize() const { return { m_Specification.Width, m_Specification.Height }; }
    uint32_t GetMipLevelCount() const { return CalculateMipCount(m_Specification.Width, m_Specification.Height); }
    glm::uvec2 GetMipSize(uint32_t mip) const { return { m_Specification.Width >> mip, m_Specification.Height >> mip }; }
    const Ref<Image2D>& GetImage() const { return m_Image; }
    rhi::TextureHandle GetTextureHandle() const;
    rhi::ITexture* GetTexture() const;

protected:
    explicit Texture(const TextureSpecification& specification) : m_Specification(specification) {}

    TextureSpecification m_Specification;
    Ref<Image2D> m_Image;
};

// A sampled 2D texture from an image file or a pixel buffer, on the thread that loads it; the pixels
// are uploaded at once and then live only on the GPU. Its sampler comes from the renderer's cache.
// Made while there is no graphics device (the tools), a texture keeps its texels on the host and has no
// image.
class Texture2D : public Texture {
public:
    Texture2D(const TextureSpecification& specification, const std::filesystem::path& path);
    Texture2D(const TextureSpecification& specification, Buffer data = Buffer());
    ~Texture2D() override;

    // Decodes the file (format and size from it); the error texture stands in when it does not decode.
    static Ref<Texture2D> Texture2DFromFile(const TextureSpecification& specification, const std::filesystem::path& path);

    // A texture of the given size and format over texels it takes over (width x height of the format's
    // size): uploaded and released with a device, kept as the host texels without a copy when there is none.
    static Ref<Texture2D> Texture2DFromTexels(const TextureSpecification& specification, Buffer texels);

    // False when the file or encoded buffer did not decode and the error texture stands in.
    bool IsLoaded() const { return m_Loaded; }
    // Level 0, width x height texels of the format's size with rows packed: read back from the GPU image, or
    // the host texels of a texture made without a device. The buffer is reallocated and owned by the caller;
    // a texture with neither leaves it as it was.
    void CopyToHostBuffer(Buffer& out) const;
    // The texels a texture made without a device keeps; empty for a texture on the GPU.
    const Buffer& GetHostTexels() const { return m_HostTexels; }

    static AssetType GetStaticType() { return AssetType::Texture; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    TextureType GetType() const override { return TextureType::Texture2D; }

    // Re-creates the GPU texture from its settings; without pixels (after the first upload) an
    // empty storage image of the current size.
    void Invalidate();
    // Records the mip chain's generation; skipped with a warning for sRGB formats.
    void GenerateMips();
    void Resize(uint32_t width, uint32_t height);
    void Resize(const glm::uvec2& size) { Resize(size.x, size.y); }

    // Pixel writes: Begin allocates the CPU pixels when there are none, End uploads them (and keeps them).
    void BeginPixelWrite();
    Buffer GetPixelBuffer() const { return m_ImageData; }
    void EndPixelWrite();

    const std::filesystem::path& GetPath() const { return m_Path; }
    const Ref<Sampler>& GetSampler() const { return m_Sampler; }

private:
    struct TakeTexels {};
    Texture2D(const TextureSpecification& specification, Buffer texels, TakeTexels);

    void LoadFromFile();
    void InitFromBuffer(Buffer data);
    void CreateImage(ImageUsage usage, const std::string& imageName, const Buffer& pixels);
    // Invalidate with these pixels (null: none); the CPU pixels are released after.
    void InvalidateFrom(const Buffer& pixels);

    std::filesystem::path m_Path;
    Buffer m_ImageData;
    Buffer m_HostTexels;
    bool m_Loaded = true;
    Ref<Sampler> m_Sampler;
};

} // namespace Tovin
