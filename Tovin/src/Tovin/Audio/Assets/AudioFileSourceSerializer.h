#pragma once

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/AudioFile.h"

namespace Tovin {

// Audio files: the file is the sound bank's to pack, so nothing goes into the asset pack, and nothing is
// written back to the file.
class AudioFileSourceSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // Always true: a file the audio system cannot read gives an AudioFile of zeros.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // True, nothing written.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override
    {
        return true;
    }
    // An AudioFile of zeros; the reader is not touched.
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override
    {
        return AudioFile::Create();
    }

    // Fills the file's fields from the audio system's reading of the metadata's file; false, the fields
    // untouched, when it has none. The audio system installs it at start-up (the asset area stands below it).
    using FileInfoReader = bool (*)(const AssetMetadata& metadata, AudioFile& file);
    static void SetFileInfoReader(FileInfoReader reader);
};

} // namespace Tovin
