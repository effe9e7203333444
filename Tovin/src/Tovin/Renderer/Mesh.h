#pragma once

#include <memory>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin {

// An imported model, as far as the scene's bone handling reads it: its skeleton.
class MeshSource : public Asset {
public:
    explicit MeshSource(std::shared_ptr<Skeleton> skeleton = nullptr) : m_Skeleton(std::move(skeleton)) {}

    static AssetType GetStaticType() { return AssetType::MeshSource; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // Null when the model has no skeleton.
    const Skeleton* GetSkeleton() const { return m_Skeleton.get(); }

private:
    std::shared_ptr<Skeleton> m_Skeleton;
};

// A drawable mesh made from a mesh source.
class Mesh : public Asset {
public:
    explicit Mesh(AssetHandle meshSource) : m_MeshSource(meshSource) {}

    static AssetType GetStaticType() { return AssetType::Mesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    AssetHandle GetMeshSource() const { return m_MeshSource; }

private:
    AssetHandle m_MeshSource;
};

} // namespace Tovin
