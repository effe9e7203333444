/*
 * Stores convex hull assets as a binary record, with one layout for both asset files and asset
 * pack entries. WriteRecord produces it and ReadRecord takes it back, checking the magic and
 * version itself and leaving the rest to ReadBody. The record carries no field names, so writer
 * and reader must keep the same order and widths. Counts are checked against the bytes left before
 * any list is sized from them, and an asset is handed out only after its whole record was read.
 */
#include "Tovin/Asset/ConvexHullSerializer.h"

#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {

// Three vectors of 12 bytes and a 4-byte multiplier, 40 in all, which is also what WriteRecord
// puts out for a region.
constexpr uint64_t RegionBytes = sizeof(ConvexDetailRegion);
constexpr uint64_t HullHeaderBytes = 8; // vertex and index counts

std::optional<std::filesystem::path> FileOf(const AssetMetadata& metadata)
{
    return ConfineAssetPath(Project::GetAssetDirectory(), metadata);
}

// Expects the magic and version to be consumed already. Settings that the record does not hold,
// such as VolumeErrorPct or UseCache, keep their defaults. After a failure the asset is partly
// filled and must be dropped.
bool ReadBody(BoundedReader& in, ConvexHullAsset& asset)
{
    ConvexDecompositionSettings& s = asset.Settings;
    if (!in.Read(asset.SourceMesh, "the source mesh") || !in.Read(s.Backend, "the backend") ||
        !in.Read(s.Threshold, "the threshold") || !in.Read(s.MaxHulls, "the hull limit") ||
        !in.Read(s.MaxVerticesPerHull, "the vertex limit") || !in.Read(s.VoxelResolution, "the voxel resolution") ||
        !in.Read(s.Padding, "the padding") || !in.Read(s.MinOccupancy, "the minimum occupancy") ||
        !in.Read(s.AutoSubdivisions, "the subdivisions") || !ConvexHullSerializer::ReadRegions(in, s.DetailRegions))
        return false;
    uint32_t hulls = 0;
    // A hull takes at least its two counts, so this bounds the resize below: with 80 bytes left,
    // 10 hulls pass and 11 are refused.
    if (!ConvexHullSerializer::ReadCount(in, hulls, HullHeaderBytes, "hull count"))
        return false;
    asset.Hulls.resize(hulls);
    for (ConvexHullData& hull : asset.Hulls) {
        uint32_t vertices = 0;
        uint32_t indices = 0;
        // Taken before the counts, so that a size failure is reported at the start of this hull.
        const uint64_t offset = in.Position();
        if (!in.Read(vertices, "a vertex count") || !in.Read(indices, "an index count"))
            return false;
        // Widened before multiplying, since 400000000 vertices times 12 would wrap in 32 bits. A
        // tetrahedron with 4 vertices and 12 indices needs 48 + 48 = 96 bytes.
        const uint64_t needed = uint64_t(vertices) * 12 + uint64_t(indices) * 4;
        if (needed > in.Left())
            return in.Fail(offset, fmt::format("hull of {} vertices and {} indices needs more than the {} bytes left",
                                               vertices, indices, in.Left()));
        hull.Vertices.resize(vertices);
        hull.Indices.resize(indices);
        if (!in.ReadInto(hull.Vertices.data(), uint64_t(vertices) * 12, "the vertices") ||
            !in.ReadInto(hull.Indices.data(), uint64_t(indices) * 4, "the indices"))
            return false;
    }
    return true;
}

} // namespace

bool ConvexHullSerializer::ReadCount(BoundedReader& in, uint32_t& count, uint64_t elementBytes, const char* what)
{
    const uint64_t offset = in.Position();
    if (!in.Read(count, what))
        return false;
    // The product is formed in 64 bits because elementBytes is. A count that uses up exactly the
    // bytes left passes, as does 0.
    if (count * elementBytes <= in.Left())
        return true;
    return in.Fail(offset, fmt::format("{} {} needs more than the {} bytes left", what, count, in.Left()));
}

bool ConvexHullSerializer::ReadRegions(BoundedReader& in, std::vector<ConvexDetailRegion>& regions)
{
    uint32_t count = 0;
    if (!ReadCount(in, count, RegionBytes, "region count"))
        return false;
    regions.resize(count);
    for (ConvexDetailRegion& region : regions) {
        if (!in.Read(region.Center, "a region") || !in.Read(region.HalfExtents, "a region") ||
            !in.Read(region.Rotation, "a region") || !in.Read(region.ResolutionMultiplier, "a region"))
            return false;
    }
    return true;
}

// Any change to the order here has to be made in ReadBody too. The magic, version and source mesh
// must stay in front, because RegisterDependencies reads just those three.
void ConvexHullSerializer::WriteRecord(StreamWriter& stream, const ConvexHullAsset& asset)
{
    const ConvexDecompositionSettings& s = asset.Settings;
    stream.WriteRaw(Magic);
    stream.WriteRaw(Version);
    stream.WriteRaw(uint64_t(asset.SourceMesh));
    stream.WriteRaw(s.Backend);
    stream.WriteRaw(s.Threshold);
    stream.WriteRaw(s.MaxHulls);
    stream.WriteRaw(s.MaxVerticesPerHull);
    stream.WriteRaw(s.VoxelResolution);
    stream.WriteRaw(s.Padding);
    stream.WriteRaw(s.MinOccupancy);
    stream.WriteRaw(s.AutoSubdivisions);
    stream.WriteRaw(uint32_t(s.DetailRegions.size()));
    for (const ConvexDetailRegion& region : s.DetailRegions) {
        stream.WriteRaw(region.Center);
        stream.WriteRaw(region.HalfExtents);
        stream.WriteRaw(region.Rotation);
        stream.WriteRaw(region.ResolutionMultiplier);
    }
    stream.WriteRaw(uint32_t(asset.Hulls.size()));
    for (const ConvexHullData& hull : asset.Hulls) {
        // Both counts precede the data, so the reader can check the size of the hull before it
        // allocates.
        stream.WriteRaw(uint32_t(hull.Vertices.size()));
        stream.WriteRaw(uint32_t(hull.Indices.size()));
        stream.WriteData(reinterpret_cast<const char*>(hull.Vertices.data()), hull.Vertices.size() * sizeof(glm::vec3));
        stream.WriteData(reinterpret_cast<const char*>(hull.Indices.data()), hull.Indices.size() * sizeof(uint32_t));
    }
}

ConvexHullSerializer::ReadResult ConvexHullSerializer::ReadRecord(StreamReader& stream, const std::string& where,
                                                                  uint64_t start, Ref<ConvexHullAsset>& asset)
{
    bool wrongFormat = false;
    // Offsets in a damage report count from the start of the record; adding start gives the place
    // in the file or pack. A record at 4096 damaged at offset 60 is reported at byte 4156. The
    // flag is captured by reference, so its later changes take effect here.
    BoundedReader in(stream, [&](const BoundedReader::Damage& damage) {
        if (!wrongFormat)
            TV_CORE_ERROR("ConvexHullSerializer: Damaged record in {} at byte {}: {}", where, start + damage.Offset,
                          BoundedReader::Describe(damage));
    });
    uint32_t magic = 0;
    uint16_t version = 0;
    wrongFormat = true; // a file too short for the magic and the version is not a hull record
    if (!in.Read(magic, "the magic") || !in.Read(version, "the version") || magic != Magic || version != Version)
        return ReadResult::WrongFormat;
    // From here on the format is known, so read failures are logged as damage.
    wrongFormat = false;
    // Built on the side: the caller's asset is assigned only when the result is Read.
    Ref<ConvexHullAsset> result = ConvexHullAsset::Create();
    if (!ReadBody(in, *result))
        return ReadResult::Damaged;
    asset = result;
    return ReadResult::Read;
}

void ConvexHullSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = FileOf(metadata);
    const Ref<ConvexHullAsset> hull = asset.As<ConvexHullAsset>();
    // Leaves before the file is opened for writing when there is no hull asset to store.
    if (!hull)
        return;
    std::optional<FileStreamWriter> stream;
    if (path)
        stream.emplace(*path);
    if (!stream || !stream->IsStreamGood()) {
        // A refused path has no confined form to show, so the message joins the directory and the
        // stored path instead.
        TV_CORE_ERROR("ConvexHullSerializer: Failed to open file for writing: {}",
                      path ? path->string() : (Project::GetAssetDirectory() / metadata.FilePath).string());
        return;
    }
    WriteRecord(*stream, *hull);
}

bool ConvexHullSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = FileOf(metadata);
    if (!path)
        return false;
    FileStreamReader stream(*path);
    if (!stream.IsStreamGood())
        return false;
    Ref<ConvexHullAsset> hull;
    // ReadRecord is silent about a wrong format, so that is logged here; damage it has already
    // logged itself.
    switch (ReadRecord(stream, path->string(), 0, hull)) {
    case ReadResult::WrongFormat:
        TV_CORE_ERROR("ConvexHullSerializer: Invalid file format or version in {}", path->string());
        return false;
    case ReadResult::Damaged: return false;
    case ReadResult::Read: break;
    }
    // The record holds no handle of its own, so it comes from the metadata.
    hull->Handle = metadata.Handle;
    asset = hull;
    return true;
}

// Reads only the front of the record, so no hull data is loaded to learn the source mesh.
void ConvexHullSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    const std::optional<std::filesystem::path> path = FileOf(metadata);
    const std::string name = path ? path->string() : (Project::GetAssetDirectory() / metadata.FilePath).string();
    std::optional<FileStreamReader> stream;
    if (path)
        stream.emplace(*path);
    if (!stream || !stream->IsStreamGood()) {
        TV_CORE_WARN("ConvexHullSerializer: Failed to open {} for dependency registration", name);
        return;
    }
    uint32_t magic = 0;
    uint16_t version = 0;
    uint64_t sourceMesh = 0;
    stream->ReadRaw(magic);
    stream->ReadRaw(version);
    if (!stream->IsStreamGood() || magic != Magic || version != Version) {
        TV_CORE_WARN("ConvexHullSerializer: Invalid format in {} during dependency registration", name);
        return;
    }
    stream->ReadRaw(sourceMesh);
    // A source mesh of 0 means no asset, and then nothing is registered.
    if (stream->IsStreamGood() && sourceMesh != 0)
        AssetManager::RegisterDependency(sourceMesh, metadata.Handle);
}

bool ConvexHullSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    const Ref<ConvexHullAsset> hull = AssetManager::GetAsset<ConvexHullAsset>(handle);
    if (!hull)
        return false;
    // The stream may already hold other records, so the size is the difference of two positions:
    // from 1000 to 1500 gives 500.
    info.Offset = stream.GetStreamPosition();
    WriteRecord(stream, *hull);
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> ConvexHullSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    // The pack loader does not say which handle it reads: the entry is named by where its record starts.
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    Ref<ConvexHullAsset> hull;
    // The bounded reader is placed on this entry's extent. PackedOffset is passed again so that
    // damage is reported by its position in the pack.
    if (ReadRecord(record, "the asset pack entry", info.PackedOffset, hull) != ReadResult::Read)
        return nullptr;
    return hull;
}

} // namespace Tovin
