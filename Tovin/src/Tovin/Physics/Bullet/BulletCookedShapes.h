#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/Physics/MeshCookingFactory.h"

class btConvexHullComputer;
class btVector3;

namespace Tovin {

// The cooked payloads of the Bullet layer, little-endian, each starting with a four-letter tag and a u32
// version (1):
//   convex hull   "BTCV", version, f32 margin, u32 n, n x 3 f32 hull points
//   triangle mesh "BTTM", version, u32 vertex count, u32 triangle count, vertices (3 f32 each), u32 index
//                 triples, each index below the vertex count
// Restoring takes the points and triangles as they stand: no hull or tree data is ever read from a file.
struct CookedConvex {
    float Margin = 0.0f;
    std::vector<glm::vec3> Points;
};

struct CookedTriangles {
    std::vector<glm::vec3> Vertices;
    std::vector<uint32_t> Indices; // three per triangle
};

std::vector<uint8_t> EncodeCookedConvex(const CookedConvex& convex);
std::vector<uint8_t> EncodeCookedTriangles(const CookedTriangles& triangles);

// Why a payload is unusable and the byte of the payload where that shows.
struct CookedPayloadError {
    std::string What;
    uint64_t At = 0;
};

// False, with the error filled, for a payload that is not of the kind or does not hold what it announces.
bool DecodeCookedConvex(std::span<const uint8_t> payload, CookedConvex& convex, CookedPayloadError& error);
bool DecodeCookedTriangles(std::span<const uint8_t> payload, CookedTriangles& triangles, CookedPayloadError& error);
// The decoders' check of a payload of the collider kind, without keeping what it holds. An empty payload
// (a submesh too small to cook) is valid.
bool CheckCookedPayload(MeshColliderType type, std::span<const uint8_t> payload, CookedPayloadError& error);

// The volume a computed hull encloses, its vertices scaled per axis first; optionally its surface area.
double ComputedHullVolume(const btConvexHullComputer& hull, const btVector3& scale, double* surfaceArea = nullptr);

} // namespace Tovin
