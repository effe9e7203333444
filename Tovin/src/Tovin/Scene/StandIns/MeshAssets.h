#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/Asset.h"

// In-memory stand-ins for the mesh assets and skeletons, only as far as the scene's bone handling
// reads them. They live in their own namespace so the real classes can arrive beside them.
namespace Tovin::SceneStandIns {

// Bind-pose local transform of one bone.
struct BoneTransform {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    float Scale = 1.0f; // uniform
};

// Bones in an order where every parent comes before its children.
struct Skeleton {
    std::vector<std::string> BoneNames;
    std::vector<int32_t> ParentIndices; // -1 for a root bone
    std::vector<BoneTransform> BindPose;

    uint32_t GetBoneCount() const { return uint32_t(BoneNames.size()); }
    int32_t GetParentBoneIndex(uint32_t bone) const { return ParentIndices[bone]; }
    const BoneTransform& GetBoneTransform(uint32_t bone) const { return BindPose[bone]; }
};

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

class Mesh : public Asset {
public:
    explicit Mesh(AssetHandle meshSource) : m_MeshSource(meshSource) {}

    static AssetType GetStaticType() { return AssetType::Mesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    AssetHandle GetMeshSource() const { return m_MeshSource; }

private:
    AssetHandle m_MeshSource;
};

} // namespace Tovin::SceneStandIns
