#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

class MeshSource;

enum class CookingResult : uint32_t {
    Success = 0,
    InvalidMesh = 4, // the collider asset or its mesh is not usable
    Failure = 5,     // nothing was cooked, or nothing could be read
};

enum class MeshColliderType : uint8_t {
    Triangle = 0, // the complex collider
    Convex = 1,   // the simple collider
};

// The cooked shape of one submesh: the back end's tagged payload and the submesh's transform times the
// collider scale. A submesh of fewer than three vertices gives an empty entry with an all-zero transform.
struct SubmeshColliderData {
    std::vector<uint8_t> ColliderData;
    glm::mat4 Transform = glm::mat4(0.0f);
};

// One collider kind of a mesh: one entry per selected submesh, in the mesh's order.
struct MeshColliderData {
    std::vector<SubmeshColliderData> Submeshes;
    MeshColliderType Type = MeshColliderType::Triangle;
};

// Cooks mesh collider assets into convex hulls (simple) and triangle meshes (complex), one per submesh,
// keeps both in the cooked-collider files of the project's cache directory and enters them in the mesh
// collider cache. A later cook of the same asset reads the files instead. Main thread.
class MeshCookingFactory : public RefCounted {
public:
    virtual ~MeshCookingFactory() = default;
    virtual void Init() {}
    virtual void Shutdown() {}

    // (simple result, complex result). invalidateOld cooks again even where files exist.
    virtual std::pair<CookingResult, CookingResult> CookMesh(const Ref<MeshColliderAsset>& asset, bool invalidateOld = false);
    std::pair<CookingResult, CookingResult> CookMeshByHandle(AssetHandle collider, bool invalidateOld = false);

    // Writes "<path>.partial" and renames it over the path once every byte reached the disk; false (and no
    // file left behind) with "Failed to write collider to <path>" otherwise. The data is never changed.
    static bool SerializeCookedMesh(const std::filesystem::path& path, const MeshColliderData& data);
    // The file's colliders, or nothing for a missing file or a damaged one (which is logged): a damaged file
    // counts as missing and is cooked again. A file of another kind than the expected one is damaged.
    static std::optional<MeshColliderData> DeserializeCookedMesh(const std::filesystem::path& path,
                                                                 std::optional<MeshColliderType> expected = {});

    // <project>/Cache/Colliders/Jolt, or that path under the working directory without an active project.
    static std::filesystem::path GetCacheDirectory();

protected:
    // Each fills data with one entry per submesh index and returns Success when at least one was cooked;
    // a refused submesh empties data and fails the whole kind.
    virtual CookingResult CookConvexMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                         const std::vector<uint32_t>& submeshes, MeshColliderData& data) = 0;
    virtual CookingResult CookTriangleMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                           const std::vector<uint32_t>& submeshes, MeshColliderData& data) = 0;
};

} // namespace Tovin
