/*
 * Builds the inputs of the MuJoCo tests: binary STL meshes on disk and packed scenes in memory.
 */
#include "Physics/MujocoTestSupport.h"

#include <cstring>
#include <fstream>

namespace Tovin::Testing {

// Writes an 80-byte header, a 4-byte count and 50 bytes per triangle, so a tetrahedron gives 84 +
// 4 * 50 = 284 bytes. Corners beyond a multiple of three are left out. A triangle without area has
// no normal to normalise.
void WriteBinaryStl(const std::filesystem::path& path, const std::vector<glm::vec3>& corners)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const char header[80] = "engine test mesh";
    out.write(header, 80);
    const uint32_t count = uint32_t(corners.size() / 3);
    out.write(reinterpret_cast<const char*>(&count), 4);
    for (size_t t = 0; t < count; t++) {
        const glm::vec3 a = corners[3 * t], b = corners[3 * t + 1], c = corners[3 * t + 2];
        const glm::vec3 normal = glm::normalize(glm::cross(b - a, c - a));
        for (const glm::vec3& v : {normal, a, b, c})
            out.write(reinterpret_cast<const char*>(&v), 12);
        const uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
}

void WriteTetrahedronStl(const std::filesystem::path& path, float size)
{
    // The corner order makes each face's normal point outwards for a positive size.
    const glm::vec3 o(0.0f), x(size, 0, 0), y(0, size, 0), z(0, 0, size);
    WriteBinaryStl(path, {o, y, x, o, x, z, o, z, y, x, y, z});
}

void PackedScene::Add(const std::string& name, const std::string& bytes)
{
    Buffer grown;
    grown.Allocate(Blob.Size + bytes.size());
    if (Blob.Size)
        std::memcpy(grown.Data, Blob.Data, Blob.Size);
    std::memcpy(grown.Data + Blob.Size, bytes.data(), bytes.size());
    // The offset is the old blob size, so this comes before the blob is replaced: adding 4 bytes
    // to 10 records offset 10, size 4.
    Files.push_back({name, Blob.Size, bytes.size()});
    Blob.Release();
    Blob = grown;
}

} // namespace Tovin::Testing
