#include "Support/AnimationGraphFixtures.h"

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

namespace {

struct BoneRecord {
    const char* Name;
    uint32_t Parent;
    BoneTransform Bind;
};

RiggedMesh MakeMesh(const std::vector<BoneRecord>& bones)
{
    RiggedMesh mesh;
    mesh.Source = Ref<MeshSource>::Create();
    auto skeleton = std::make_unique<Skeleton>();
    for (const BoneRecord& bone : bones)
        skeleton->AddBone(bone.Name, bone.Parent, bone.Bind);
    skeleton->CalculateBoneMatrices();
    mesh.Source->SetSkeleton(std::move(skeleton));
    mesh.SourceHandle = AssetManager::AddMemoryOnlyAsset(mesh.Source);
    mesh.MeshHandle = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(mesh.SourceHandle));
    return mesh;
}

BoneTransform Up() { return BoneTransform{{0.0f, 1.0f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}; }

BoneTransform TurnedHips()
{
    return BoneTransform{{0.0f, 1.0f, 0.0f}, 2.0f, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f))};
}

} // namespace

RiggedMesh ThreeBoneMesh()
{
    return MakeMesh({{"hips", Skeleton::NullIndex, TurnedHips()}, {"spine", 0, Up()}, {"arm", 1, Up()}});
}

RiggedMesh FourBoneMesh()
{
    return MakeMesh({{"spine", 2, Up()}, {"arm", 0, Up()}, {"hips", Skeleton::NullIndex, TurnedHips()}, {"tail", 2, Up()}});
}

Character MakeCharacter(Scene& scene, AssetHandle mesh)
{
    Character character;
    character.Root = scene.CreateEntity("Character");
    Entity parent = character.Root;
    for (const char* name : {"hips", "spine", "arm"}) {
        parent = scene.CreateChildEntity(parent, name);
        parent.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 0.0f};
        character.Bones.push_back(parent);
    }
    character.Body = scene.CreateChildEntity(character.Root, "Body");
    character.Body.AddComponent<SubmeshComponent>().AssetID = mesh;
    return character;
}

} // namespace Tovin::Testing
