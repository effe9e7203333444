#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/RHI/Texture.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

// A six-face cube texture (environment maps, the renderer's black cube): a storage image of six layers.
// Cubes are created and destroyed on one thread at a time.
class TextureCube : public Asset {
public:
    // `data`, when given, holds Width x Height 4-byte texels per face, face after face.
    explicit TextureCube(const TextureSpecification& specification = TextureSpecification(), Buffer data = Buffer());
    ~TextureCube() override;

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    void Invalidate();
    void Release();
    // Counted only, like Texture2D::GenerateMips.
    void GenerateMips();

    const TextureSpecification& GetSpecification() const { return m_Specification; }
    ImageFormat GetFormat() const { return m_Specification.Format; }
    uint32_t GetWidth() const { return m_Specification.Width; }
    uint32_t GetHeight() const { return m_Specification.Height; }
    uint32_t GetMipLevelCount() const { return CalculateMipCount(m_Specification.Width, m_Specification.Height); }
    rhi::ITexture* GetTexture() const { return m_Texture.Get(); }
    uint32_t GetGeneratedMipsCount() const { return m_GeneratedMips; }

    // Cubes with a GPU texture right now.
    static size_t GetLiveCount();

private:
    TextureSpecification m_Specification;
    Buffer m_LocalStorage;
    rhi::TextureHandle m_Texture;
    uint32_t m_GeneratedMips = 0;
};

} // namespace Tovin
