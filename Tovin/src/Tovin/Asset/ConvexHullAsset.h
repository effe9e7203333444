#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Asset/ConvexDecompositionSettings.h"

namespace Tovin {

// One convex part: a small triangle mesh, three indices into Vertices per triangle.
struct ConvexHullData {
    std::vector<glm::vec3> Vertices;
    std::vector<uint32_t> Indices;

    bool operator==(const ConvexHullData&) const = default;
};

// The convex parts a decomposition made of a mesh, with the mesh and the settings that made them. Stored
// as a ".tchull" record (ConvexHullSerializer).
class ConvexHullAsset : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::ConvexHull; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    static Ref<ConvexHullAsset> Create() { return Ref<ConvexHullAsset>::Create(); }

    AssetHandle SourceMesh = 0;
    ConvexDecompositionSettings Settings;
    std::vector<ConvexHullData> Hulls;
};

} // namespace Tovin
