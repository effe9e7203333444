#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// A compressed motion: joint tracks in the motion players' compressed format (MotionGraph/Tracks/MotionTracks.h
// describes it and checks it before any sample is read).
struct CompressedMotion {
    std::vector<uint8_t> Tracks;
    float Duration = 0.0f; // seconds
    uint32_t TrackCount = 0;
};

// A recorded motion that motion-graph players sample. Made from its source file without reading it, so it
// carries a compressed motion only when code that owns one builds the asset with it.
class MotionAsset : public Asset {
public:
    AssetHandle SourceHandle = 0; // given at construction; nothing reads it
    std::unique_ptr<CompressedMotion> Motion; // may be null: nothing to play
    std::string FilePath;

    MotionAsset(AssetHandle sourceHandle, std::string filePath, std::unique_ptr<CompressedMotion> motion)
        : SourceHandle(sourceHandle), Motion(std::move(motion)), FilePath(std::move(filePath)) {}

    static AssetType GetStaticType() { return AssetType::Motion; }
    AssetType GetAssetType() const override { return GetStaticType(); }
    // Asks the active asset manager to load this asset again, in the background.
    void OnDependencyUpdated(AssetHandle handle) override;
};

} // namespace Tovin
