#pragma once

#include <cstdint>
#include <filesystem>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

// What the editor-side manager knows of one asset file.
struct AssetMetadata {
    AssetHandle Handle = 0;
    uint64_t RegistryHandle = 0;      // external registry the entry came from; 0 for the project's own
    AssetType Type = AssetType::None; // recorded kind; the asset's own GetAssetType is authoritative
    std::filesystem::path FilePath;   // relative to the project's asset directory
    AssetStatus Status = AssetStatus::None;
    uint64_t FileLastWriteTime = 0;   // when the file was imported or last (re)loaded
    bool IsDataLoaded = false;        // loaded and held in the manager's table

    bool IsValid() const { return Handle != 0; }
};

// Returned (as a copy) for handles that are not registered; its Handle of 0 says so.
extern const AssetMetadata NullAssetMetadata;

} // namespace Tovin
