#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

// Simple shapes made in memory. Each call makes a new mesh source with one submesh and a static mesh over
// it, registers both as memory-only assets and returns the static mesh's handle (0 without an active
// asset manager). Sizes are full extents. Axis: 0 X, 1 Y, 2 Z (any other value counts as Y).
class MeshFactory {
public:
    static AssetHandle CreateBox(const glm::vec3& size);
    static AssetHandle CreateSphere(float radius, uint32_t segments);
    static AssetHandle CreateCapsule(float radius, float height, uint32_t axis, uint32_t segments);
    static AssetHandle CreateCylinder(float radius, float height, uint32_t axis, uint32_t segments);
    // A plane in XZ: width along X, depth along Z.
    static AssetHandle CreatePlane(const glm::vec2& size);
    // The box's 12 edges, each edge (a, b) as the degenerate triangle (a, b, b) for a renderer that draws
    // triangle edges as lines; 8 corners without normals.
    static AssetHandle CreateWireframeBox(const glm::vec3& size);
};

} // namespace Tovin
