#pragma once

#include <filesystem>
#include <optional>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Core/Buffer.h"

namespace Tovin {

// Environments come from equirectangular HDR files and are never written back. In the asset pack an
// environment is two image records (TexturePack.h): the radiance cube with level 0 of its six faces (RGBA16F,
// converted on the host from the file), then the irradiance cube's header (32 x 32, no texels). Reading uploads
// the faces and filters them on the GPU as a file load does.
class EnvironmentSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // With the renderer running, the filtered cubes of the file; without it, a radiance cube of host faces and an
    // empty irradiance cube. False, with no asset, when the file does not load.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Decodes the registered file itself (no GPU is needed); false, writing nothing, when there is none or it does
    // not load.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // Level 0 of the radiance faces of an HDR file and their size (EnvironmentMaps::PackFaceSize of the renderer's
    // resolution); nothing after an error naming the file when it does not decode or is no HDR image.
    struct HostFaces {
        Buffer Texels;
        uint32_t Size = 0;
    };
    static std::optional<HostFaces> DecodeFaces(const std::filesystem::path& path);
};

} // namespace Tovin
