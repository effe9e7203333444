#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// How a mesh becomes a physics collider: the mesh, its surface material, the clean-up applied when it is
// cooked, which cooked shapes a body takes and the scale. Stored as a ".tmc" document.
class MeshColliderAsset : public Asset {
public:
    MeshColliderAsset() = default;
    explicit MeshColliderAsset(AssetHandle colliderMesh) : ColliderMesh(colliderMesh) {}

    static AssetType GetStaticType() { return AssetType::MeshCollider; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    AssetHandle ColliderMesh = 0; // a static mesh or a mesh
    float Friction = 0.5f;
    float Restitution = 0.15f;
    bool EnableVertexWelding = true;
    float VertexWeldTolerance = 0.1f;
    bool FlipNormals = false;
    bool CheckZeroAreaTriangles = true;
    float AreaTestEpsilon = 0.06f; // triangles of a smaller area count as degenerate
    bool ShiftVerticesToOrigin = false;
    bool AlwaysShareShape = false;
    // 0: the convex and the triangle shape; 1: only the triangle shape (no dynamic body may use it);
    // 2: only the convex shape.
    uint8_t CollisionComplexity = 0;
    glm::vec3 ColliderScale = {1.0f, 1.0f, 1.0f};
    glm::vec3 PreviewScale = {1.0f, 1.0f, 1.0f}; // the editor's collider preview
};

} // namespace Tovin
