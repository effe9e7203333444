#pragma once

#include <string>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {
class Scene;
}

namespace Tovin::Testing {

// A skinned mesh that exists only in memory (its source and itself added through the active asset manager).
struct RiggedMesh {
    Ref<MeshSource> Source;
    AssetHandle SourceHandle = 0;
    AssetHandle MeshHandle = 0;
    const Skeleton* GetSkeleton() const { return Source->GetSkeleton(); }
};

// The 3-bone chain "hips" > "spine" > "arm", bind translations (0, 1, 0) each (the hips' also rotated a
// quarter turn about Y and scaled 2, so bind poses are told apart from the identity).
RiggedMesh ThreeBoneMesh();
// The same canonical names in another order, plus a "tail" the 3-bone chain lacks: "spine", "arm", "hips",
// "tail" (bone 2 the hips, bone 3 nothing on the chain).
RiggedMesh FourBoneMesh();

// An entity "Character" (the test gives it its AnimationComponent) and, below it, the bone entities of the chain
// ("hips" > "spine" > "arm") and "Body", a submesh of the mesh.
struct Character {
    Entity Root;
    std::vector<Entity> Bones;
    Entity Body;
};
Character MakeCharacter(Scene& scene, AssetHandle mesh);

} // namespace Tovin::Testing
