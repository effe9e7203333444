#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// A six-face cube texture, used by environment maps and the renderer's black cube. Until the renderer
// uploads textures every texel of every face has one RGBA8 value.
class TextureCube : public Asset {
public:
    TextureCube() = default;
    TextureCube(uint32_t faceSize, uint32_t rgba) : m_FaceSize(faceSize), m_Texel(rgba) {}
    ~TextureCube() override;

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    uint32_t GetFaceSize() const { return m_FaceSize; }
    uint32_t GetTexel() const { return m_Texel; }

private:
    uint32_t m_FaceSize = 1;
    uint32_t m_Texel = 0xFF000000u;
};

} // namespace Tovin
