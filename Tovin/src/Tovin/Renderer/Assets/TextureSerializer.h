#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// Textures come from PNG and JPEG files and are never written back; in the asset pack a texture is one image
// record (TexturePack.h) of its level 0.
class TextureSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // The texture of the file; false for a file that does not decode, whose texture (the error texture, flagged
    // Invalid) is still handed out, and for a path outside the asset directory, which loads nothing.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // False, writing nothing, when the manager has no texture with texels behind the handle.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
};

} // namespace Tovin
