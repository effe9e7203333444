#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// Fonts come from TrueType and OpenType files and are never written back. In the asset pack a font is a string
// record with its name, then a buffer record with the whole file.
class FontSerializer : public AssetSerializer {
public:
    static constexpr uint64_t MaxNameBytes = 255;
    static constexpr uint64_t MaxFileBytes = uint64_t(64) << 20;

    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // The font of the file, named after its stem; false after "Font '<file>' is not a font file: <reason>" for
    // bytes FreeType cannot open as a face. Without a graphics device (the tools) the font reads its file again
    // only when its glyphs are asked for.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // False, writing nothing, when the manager has no font behind the handle or its file cannot be read.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    // Null after an error for a name over 255 bytes, a file over 64 MiB or a record that ends early.
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
};

} // namespace Tovin
