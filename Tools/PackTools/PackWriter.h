#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Core/Buffer.h"

namespace Tovin {

class StreamWriter;

// Builds "AssetPack.tap": header, index, the scene records, then the asset records, each group by ascending
// handle (an asset listed under several scenes is written once), the app binary last. The index is filled
// in by seeking back once every record's place is known. The same input always gives the same bytes.
class PackWriter {
public:
    // Appends the asset's record at the writer's position and reports where it starts and how long it is.
    using RecordWriter = std::function<bool(StreamWriter& stream, AssetSerializationInfo& info)>;

    // The scene's record is its document as one string.
    void AddScene(AssetHandle handle, std::string yaml, uint16_t flags = 0);
    // The scene's record comes from the writer, as the scene serializer writes it into a pack. Adding a handle
    // again replaces the scene's record and flags.
    void AddScene(AssetHandle handle, uint16_t flags, RecordWriter writeRecord);
    // Adding a handle again replaces its record and type and adds the scenes to its list.
    void AddAsset(const std::vector<AssetHandle>& sceneHandles, AssetHandle handle, AssetType type, uint16_t flags,
                  RecordWriter writeRecord);
    // Copies the bytes; without an app binary the pack holds an empty record.
    void SetAppBinary(Buffer binary);

    // False, leaving no file behind (an older file at the path stays as it was), when a record fails, an
    // asset names a scene that was not added or no scene at all, or the file cannot be written.
    bool Write(const std::filesystem::path& path, uint64_t buildVersion) const;

    // Why the last Write failed.
    const std::string& GetError() const { return m_Error; }

private:
    struct SceneEntry {
        uint16_t Flags = 0;
        RecordWriter WriteRecord;
    };
    struct AssetEntry {
        std::vector<AssetHandle> Scenes;
        AssetType Type = AssetType::None;
        uint16_t Flags = 0;
        RecordWriter WriteRecord;
    };

    bool Fail(std::string error) const;
    bool CheckScenes() const;
    bool WriteRecord(StreamWriter& stream, const RecordWriter& writeRecord, const std::string& what,
                     AssetSerializationInfo& info) const;
    bool WriteRecords(StreamWriter& stream, std::map<AssetHandle, AssetSerializationInfo>& scenes,
                      std::map<AssetHandle, AssetSerializationInfo>& assets, AssetSerializationInfo& app) const;
    void WriteIndex(StreamWriter& stream, const std::map<AssetHandle, AssetSerializationInfo>& scenes,
                    const std::map<AssetHandle, AssetSerializationInfo>& assets, const AssetSerializationInfo& app) const;
    uint64_t IndexSize() const;

    std::map<AssetHandle, SceneEntry> m_Scenes;
    std::map<AssetHandle, AssetEntry> m_Assets;
    std::vector<uint8_t> m_AppBinary;
    mutable std::string m_Error;
};

} // namespace Tovin
