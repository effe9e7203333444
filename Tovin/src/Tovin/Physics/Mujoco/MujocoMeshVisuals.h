#pragma once

#include "Tovin/Asset/AssetTypes.h"

struct mjModel_;

namespace Tovin {

// Memory-only static meshes that show what a compiled MuJoCo model holds: its geoms' shapes with materials
// from the model, and its meshes or their convex hulls. Each returns 0 when there is nothing to show.
class MujocoMeshVisuals {
public:
    static AssetHandle BuildGeomVisual(const mjModel_* model, int32_t geom, int32_t mesh, int32_t type);
    static AssetHandle CreateMeshStaticMesh(const mjModel_* model, int32_t mesh);
    static AssetHandle CreateHullStaticMesh(const mjModel_* model, int32_t mesh);
};

} // namespace Tovin
