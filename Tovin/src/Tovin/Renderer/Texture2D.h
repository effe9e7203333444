#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// A sampled 2D texture. Until the renderer uploads textures it keeps its texels in memory.
class Texture2D : public Asset {
public:
    Texture2D(uint32_t width, uint32_t height, uint32_t rgba);

    static AssetType GetStaticType() { return AssetType::Texture; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    const std::vector<uint32_t>& GetTexels() const { return m_Texels; } // RGBA8, rows without gaps

private:
    uint32_t m_Width;
    uint32_t m_Height;
    std::vector<uint32_t> m_Texels;
};

} // namespace Tovin
