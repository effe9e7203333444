#pragma once

#include <cstdint>
#include <map>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

// Index record of one asset; 24 bytes in the file, the last 4 zero.
struct AssetPackAssetInfo {
    uint64_t PackedOffset = 0; // absolute position of the asset's record
    uint64_t PackedSize = 0;
    AssetType Type = AssetType::None;
    uint16_t Flags = 0;        // kept, not used by the player
    AssetHandle Handle = 0;    // the entry's handle, for the readers' messages
};

struct AssetPackSceneInfo {
    uint64_t PackedOffset = 0; // the scene document's string record
    uint64_t PackedSize = 0;   // length field included
    uint16_t Flags = 0;        // kept, not used by the player
    std::map<AssetHandle, AssetPackAssetInfo> Assets; // what the scene uses
};

// "AssetPack.tap": a 16-byte header, the index right after it, then the records at the offsets it gives.
struct AssetPackFile {
    static constexpr uint32_t MagicNumber = 0x50415654; // "TVAP" read as a little-endian u32
    static constexpr uint32_t CurrentVersion = 3;
    static constexpr uint64_t HeaderSize = 16;
    static constexpr uint64_t IndexFixedSize = 8 + 8 + 4; // app binary offset and size, scene count
    static constexpr uint64_t SceneEntrySize = 8 + 8 + 8 + 2 + 4; // without its assets
    static constexpr uint64_t AssetEntrySize = 8 + 24;

    struct FileHeader {
        uint32_t HeaderID = MagicNumber;
        uint32_t Version = CurrentVersion;
        uint64_t BuildVersion = 0;
    };

    struct IndexTable {
        uint64_t PackedAppBinaryOffset = 0;
        uint64_t PackedAppBinarySize = 0; // the buffer record's length field included
        std::map<AssetHandle, AssetPackSceneInfo> Scenes;
    };

    FileHeader Header;
    IndexTable Index;
};

} // namespace Tovin
