/*
 * Builds asset pack and project files byte by byte, writing offsets and sizes as given, so a test
 * can also describe a pack that contradicts itself.
 */
#include "Support/FileFixtures.h"

namespace Tovin::Testing {

ByteBuilder PackHeader(uint64_t build, uint32_t version, uint32_t magic)
{
    ByteBuilder bytes;
    bytes.U32(magic).U32(version).U64(build);
    return bytes;
}

ByteBuilder& PackIndex(ByteBuilder& bytes, uint64_t appOffset, uint64_t appSize, const std::vector<PackSceneEntry>& scenes)
{
    bytes.U64(appOffset).U64(appSize).U32(uint32_t(scenes.size()));
    for (const PackSceneEntry& scene : scenes) {
        bytes.U64(scene.Handle).U64(scene.Offset).U64(scene.Size).U16(scene.Flags).U32(uint32_t(scene.Assets.size()));
        for (const PackAssetEntry& asset : scene.Assets)
            bytes.U64(asset.Handle).U64(asset.Offset).U64(asset.Size).U16(asset.Type).U16(asset.Flags).Zero(4);
    }
    return bytes;
}

ByteBuilder GoldenPack()
{
    // The header takes 16 bytes, the index's fixed part 20, a scene entry 30 and an asset entry
    // 32, so data starts at 98. Str puts 8 bytes before the text: "Scene: A" takes 16 and ends at
    // 114, "tex!" ends at 118, "abc" takes 11 and ends at 129.
    ByteBuilder bytes = PackHeader(7);
    PackIndex(bytes, 118, 11, { { 5, 98, 16, 0, { { 11, 114, 4, 8, 0 } } } });
    bytes.Str("Scene: A").Raw("tex!").Str("abc");
    return bytes;
}

ByteBuilder GoldenProject()
{
    ByteBuilder bytes;
    bytes.Raw("TDAT").U32(1).U64(5).F64(30.0);
    bytes.F32(1.0f / 60.0f).F32(0.0f).F32(-9.81f).F32(0.0f).U32(2).U32(10).U32(5700);
    bytes.U32(1).Str("Player").U8(0).U32(1).Str("Default");
    bytes.U32(1).Str("Asset Pack").U8(1).U8(0);
    return bytes;
}

} // namespace Tovin::Testing
