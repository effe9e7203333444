#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"

namespace Tovin::SceneStandIns {

// Cube-map texture asset shell until the renderer provides textures. Counts its destructions so
// that owners can be checked for releasing it.
class TextureCube : public Asset {
public:
    ~TextureCube() override { s_DestroyedCount++; }
    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    static inline uint32_t s_DestroyedCount = 0;
};

} // namespace Tovin::SceneStandIns
