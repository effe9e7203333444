#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Support/ByteBuilder.h"

namespace Tovin::Testing {

// Hand-assembled asset packs: the index exactly as listed, followed by whatever the test appends.
struct PackAssetEntry {
    uint64_t Handle = 0;
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint16_t Type = 0;
    uint16_t Flags = 0;
};

struct PackSceneEntry {
    uint64_t Handle = 0;
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint16_t Flags = 0;
    std::vector<PackAssetEntry> Assets;
};

ByteBuilder PackHeader(uint64_t build, uint32_t version = 3, uint32_t magic = 0x50415654);
ByteBuilder& PackIndex(ByteBuilder& bytes, uint64_t appOffset, uint64_t appSize, const std::vector<PackSceneEntry>& scenes);

// 129 bytes: build 7; scene 5 = "Scene: A" at 98 (16 bytes) using asset 11, a Texture whose record "tex!" is at
// 114 (4 bytes); app binary "abc" at 118 (11 bytes).
ByteBuilder GoldenPack();

// 114 bytes: StartScene 5, threshold 30, default physics, layer "Player" (not self-colliding) colliding with
// "Default", tag "Asset Pack" enabled at level 0.
ByteBuilder GoldenProject();

} // namespace Tovin::Testing
