#pragma once

#include <string>
#include <vector>

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

class BoundedReader;
class ConvexHullAsset;
struct ConvexDetailRegion;

// Convex hull assets: one "VHCH" record, the same bytes in the ".tchull" file and in the pack.
class ConvexHullSerializer : public AssetSerializer {
public:
    static constexpr uint32_t Magic = 0x48434856; // "VHCH"
    static constexpr uint16_t Version = 1;

    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    static void WriteRecord(StreamWriter& stream, const ConvexHullAsset& asset);
    enum class ReadResult : uint8_t { Read, WrongFormat, Damaged };
    // The record from the reader's position to its end into a new asset. A record whose magic or version is
    // not ours is WrongFormat, without a message; a count that needs more bytes than are left, or a record
    // that ends early, is Damaged, logged naming where (offsets from where + start).
    static ReadResult ReadRecord(StreamReader& stream, const std::string& where, uint64_t start, Ref<ConvexHullAsset>& asset);

    // Shared with the decomposition cache, whose files hold the same counts and regions: a u32 count of
    // elements of at least elementBytes each, refused ("{what} {count} needs more than the {n} bytes left")
    // when the bytes left cannot hold them; a region count and the regions.
    static bool ReadCount(BoundedReader& in, uint32_t& count, uint64_t elementBytes, const char* what);
    static bool ReadRegions(BoundedReader& in, std::vector<ConvexDetailRegion>& regions);
};

} // namespace Tovin
