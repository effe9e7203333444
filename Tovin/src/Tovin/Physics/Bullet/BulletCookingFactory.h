#pragma once

#include "Tovin/Physics/MeshCookingFactory.h"

namespace Tovin {

// Cooks convex hulls with Bullet's hull computer and keeps triangle meshes as checked vertex and index
// lists, both in the payloads of BulletCookedShapes.h.
class BulletCookingFactory : public MeshCookingFactory {
public:
    CookingResult CookConvexMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                 const std::vector<uint32_t>& submeshes, MeshColliderData& data) override;
    CookingResult CookTriangleMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                   const std::vector<uint32_t>& submeshes, MeshColliderData& data) override;
};

} // namespace Tovin
