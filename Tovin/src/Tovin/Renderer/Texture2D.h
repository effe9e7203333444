#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/RHI/Texture.h"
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

// A sampled 2D texture from an image file or a pixel buffer. Created on the thread that loads it; the
// pixels are uploaded at once and then live only on the GPU.
class Texture2D : public Asset {
public:
    Texture2D(const TextureSpecification& specification, const std::filesystem::path& path);
    Texture2D(const TextureSpecification& specification, Buffer data = Buffer());
    ~Texture2D() override;

    static AssetType GetStaticType() { return AssetType::Texture; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // Re-creates the GPU texture from its settings; without pixels (after the first upload) an
    // empty storage image of the current size.
    void Invalidate();
    // Records the mip chain's generation; skipped with a warning for sRGB formats. Counted only: the
    // compute dispatch is not built yet, so mips above 0 stay unwritten.
    void GenerateMips();
    void Resize(uint32_t width, uint32_t height);

    const TextureSpecification& GetSpecification() const { return m_Specification; }
    ImageFormat GetFormat() const { return m_Specification.Format; }
    uint32_t GetWidth() const { return m_Specification.Width; }
    uint32_t GetHeight() const { return m_Specification.Height; }
    glm::uvec2 GetSize() const { return { m_Specification.Width, m_Specification.Height }; }
    uint32_t GetMipLevelCount() const { return CalculateMipCount(m_Specification.Width, m_Specification.Height); }
    glm::uvec2 GetMipSize(uint32_t mip) const { return { m_Specification.Width >> mip, m_Specification.Height >> mip }; }
    const std::filesystem::path& GetPath() const { return m_Path; }
    rhi::ITexture* GetTexture() const { return m_Texture.Get(); }
    const rhi::TextureHandle& GetTextureHandle() const { return m_Texture; }
    uint32_t GetGeneratedMipsCount() const { return m_GeneratedMips; }

private:
    void LoadFromFile();
    void InitFromBuffer(Buffer data);

    TextureSpecification m_Specification;
    std::filesystem::path m_Path;
    Buffer m_ImageData;
    bool m_StorageImage = false;
    rhi::TextureHandle m_Texture;
    uint32_t m_GeneratedMips = 0;
};

} // namespace Tovin
