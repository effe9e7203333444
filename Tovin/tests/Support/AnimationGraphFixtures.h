#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/Renderer/Animation.h"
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
// The same chain with a "tail" the 3-bone chain lacks, parents first: "hips", "tail" (on the hips), "spine",
// "arm" (bone 1 nothing on the chain, bone 2 the spine, bone 3 the arm).
RiggedMesh FourBoneMesh();

// A clip of the skeleton: `samples` samples at 30 per second (duration (samples - 1) / 30), slot k of each
// from sample(k, seconds); slot 0 is the root track.
using ClipSample = std::function<BoneTransform(uint32_t slot, float seconds)>;
std::unique_ptr<Animation> MakeClip(const Skeleton& skeleton, uint32_t samples, const ClipSample& sample);
// A clip of no usable buffer: its header carries another tag, so the codec refuses it.
std::unique_ptr<Animation> RefusedClip(const Skeleton& skeleton, float duration);
// The clip in the mesh source's cache under `name` (no root-motion settings) and an animation asset playing
// it on the mesh, added through the active asset manager. Returns the asset's handle.
AssetHandle AddClip(const RiggedMesh& mesh, std::string_view name, std::unique_ptr<Animation> clip,
                    float playbackSpeed = 1.0f);
// Another animation asset for a clip already in the mesh's source.
AssetHandle AddClipAsset(const RiggedMesh& mesh, std::string_view name, float playbackSpeed);

// The chain's clips, their expected slots read from the functions they were sampled from:
// "Turn" (1 s, 31 samples): "arm" from 0 to 90 degrees about Z, the root track from 0 to (0, 0, 2);
// "Lift" (2 s): "spine" from its bind (0, 1, 0) up to (0, 2, 0);
// "TurnOther": the "Turn" motion made on the 4-bone chain (plays on the 3-bone chain through the bone map).
struct ChainClips {
    AssetHandle Turn = 0;
    AssetHandle Lift = 0;
    AssetHandle TurnOther = 0;
};
ChainClips AddChainClips(const RiggedMesh& three, const RiggedMesh& four);
float TurnArmDegrees(float seconds);          // 90 s, held within [0, 1]
glm::vec3 TurnRootTranslation(float seconds); // (0, 0, 2 s)
glm::vec3 LiftSpineTranslation(float seconds); // (0, 1 + s / 2, 0)

// An entity "Character" (the test gives it its AnimationComponent) and, below it, the bone entities of the chain
// ("hips" > "spine" > "arm") and "Body", a submesh of the mesh.
struct Character {
    Entity Root;
    std::vector<Entity> Bones;
    Entity Body;
};
Character MakeCharacter(Scene& scene, AssetHandle mesh);

} // namespace Tovin::Testing
