// A cooked-collider file (".tmc" binary): its entries and each entry's payload.
#include <cstring>

#include "Support/FuzzTarget.h"
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"
#include "Tovin/Physics/MeshCookingFactory.h"

namespace Tovin::Fuzzing {

namespace {

// Lays the file out by hand: a 16-byte header with the tag, the type at byte 8 and the entry count
// at byte 12, then for each payload a 64-byte matrix, an 8-byte size and the payload itself. An
// entry with an empty payload thus takes 72 bytes.
std::vector<uint8_t> File(MeshColliderType type, const std::vector<std::vector<uint8_t>>& payloads)
{
    std::vector<uint8_t> bytes(16, 0);
    // Seven letters and the terminating zero make up the eight bytes.
    std::memcpy(bytes.data(), "TovinMC", 8);
    bytes[8] = uint8_t(type);
    const uint32_t count = uint32_t(payloads.size());
    std::memcpy(bytes.data() + 12, &count, 4);
    for (const std::vector<uint8_t>& payload : payloads) {
        // The identity matrix, sixteen floats copied as they lie in memory.
        const glm::mat4 transform(1.0f);
        const auto* matrix = reinterpret_cast<const uint8_t*>(&transform[0][0]);
        bytes.insert(bytes.end(), matrix, matrix + 64);
        const uint64_t size = payload.size();
        const auto* sizeBytes = reinterpret_cast<const uint8_t*>(&size);
        bytes.insert(bytes.end(), sizeBytes, sizeBytes + 8);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return bytes;
}

} // namespace

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::filesystem::path path = WriteScratchFile("collider.tmc", input);
    std::optional<MeshColliderData> data = MeshCookingFactory::DeserializeCookedMesh(path);
    if (!data)
        return;
    // Entries are decoded independently, each with its own error, so a payload that is refused
    // does not keep the later ones from being read.
    for (const SubmeshColliderData& entry : data->Submeshes) {
        CookedPayloadError error;
        if (data->Type == MeshColliderType::Convex) {
            CookedConvex convex;
            DecodeCookedConvex(entry.ColliderData, convex, error);
        } else {
            // Any type other than Convex is decoded as triangles.
            CookedTriangles triangles;
            DecodeCookedTriangles(entry.ColliderData, triangles, error);
        }
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    CookedConvex convex;
    convex.Margin = 0.05f;
    convex.Points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The second entry has a size of zero, so the decoder also meets an empty payload.
    seeds.Add("convex.tmc", File(MeshColliderType::Convex, {EncodeCookedConvex(convex), {}}));
    CookedTriangles triangles;
    triangles.Vertices = convex.Points;
    // Two triangles that share the edge between points 0 and 2.
    triangles.Indices = {0, 1, 2, 0, 2, 3};
    seeds.Add("triangles.tmc", File(MeshColliderType::Triangle, {EncodeCookedTriangles(triangles)}));
    // Only the 16-byte header, with a count of zero.
    seeds.Add("empty.tmc", File(MeshColliderType::Triangle, {}));
}

} // namespace Tovin::Fuzzing
