// A convex hull record ("VHCH", the ".tchull" file and the pack payload alike).
#include "Support/FuzzTarget.h"
#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Asset/ConvexHullSerializer.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Fuzzing {

namespace {

// Serializes into a memory buffer given 65536 bytes and returns only the part written, as told by
// the stream position. The bytes are copied out before the buffer is released.
std::vector<uint8_t> Record(const ConvexHullAsset& asset)
{
    Buffer buffer;
    MemoryStreamWriter writer(buffer, 1 << 16);
    ConvexHullSerializer::WriteRecord(writer, asset);
    std::vector<uint8_t> bytes(buffer.Data, buffer.Data + writer.GetStreamPosition());
    buffer.Release();
    return bytes;
}

} // namespace

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    MemoryStreamReader stream(input);
    Ref<ConvexHullAsset> asset;
    // The asset starts as a null reference and is dropped afterwards, whether or not the record
    // could be read.
    ConvexHullSerializer::ReadRecord(stream, "the input", 0, asset);
}

void WriteSeeds(SeedWriter& seeds)
{
    Ref<ConvexHullAsset> asset = ConvexHullAsset::Create();
    // Taken before any field is set, so this record holds a new asset without hulls. The same
    // asset is then filled for the second seed.
    seeds.Add("empty.tchull", Record(*asset));
    asset->SourceMesh = 1712;
    asset->Settings.DetailRegions.push_back({{0, 0, 0}, {0.05f, 0.05f, 0.05f}, {0, 0, 0}, 2});
    asset->Hulls.push_back({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}});
    // An empty hull follows the tetrahedron, so the record also has a hull with zero counts.
    asset->Hulls.push_back({});
    seeds.Add("two.tchull", Record(*asset));
}

} // namespace Tovin::Fuzzing
