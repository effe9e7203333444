#pragma once

#include <filesystem>
#include <string>

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

class MujocoSceneAsset;

// MuJoCo scenes: the MJCF file on disk in the editor, and in the pack one "MJVP" record holding the root XML
// and every file it depends on, which the player mounts without touching the disk.
class MujocoSceneSerializer : public AssetSerializer {
public:
    static constexpr uint32_t Magic = 0x50564A4D; // "MJVP"
    static constexpr uint16_t Version = 1;

    // MuJoCo scene files are never written by the engine.
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // The record of the scene whose root is root, named rootName in the pack. A file it names that resolves
    // outside projectDirectory fails the record.
    static bool WriteRecord(const std::filesystem::path& root, const std::filesystem::path& rootName,
                            StreamWriter& stream, AssetSerializationInfo& info,
                            const std::filesystem::path& projectDirectory);
    // The record at the stream's position; null, with the reason logged (naming file, the file the stream
    // reads, and the byte), when it is not one or is damaged.
    // The record from the stream's position, at most size bytes of it (a pack index's size).
    static Ref<MujocoSceneAsset> ReadRecord(StreamReader& stream, const std::string& file, uint64_t size = UINT64_MAX);
};

} // namespace Tovin
