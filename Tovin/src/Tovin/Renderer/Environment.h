#pragma once

#include "Tovin/Asset/Asset.h"
#include "Tovin/Renderer/TextureCube.h"

namespace Tovin {

// A scene's sky and image-based light.
class Environment : public Asset {
public:
    // Released in reverse order: irradiance first, then radiance.
    Ref<TextureCube> RadianceMap;
    Ref<TextureCube> IrradianceMap;

    Environment() = default;
    Environment(const Ref<TextureCube>& radianceMap, const Ref<TextureCube>& irradianceMap)
        : RadianceMap(radianceMap), IrradianceMap(irradianceMap) {}

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
