#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/NodeGraph/GraphPrototype.h"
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
// The arm "shoulder" > "elbow" > "wrist" > "hand", bind translations (0, 1, 0) and no turn: the first three
// bones 1 long, the hand 0.5.
RiggedMesh ArmMesh();

// A clip of the skeleton: `samples` samples at 30 per second (duration (samples - 1) / 30), slot k of each
// from sample(k, seconds); slot 0 is the root track.
using ClipSample = std::function<BoneTransform(uint32_t slot, float seconds)>;
std::unique_ptr<Animation> MakeClip(const Skeleton& skeleton, uint32_t samples, const ClipSample& sample);
// A clip of no usable buffer: its header carries another tag, so the codec refuses it.
std::unique_ptr<Animation> RefusedClip(const Skeleton& skeleton, float duration);
// The clip in the mesh source's cache under `name` (no root-motion settings) and an animation asset playing
// it on the mesh, added through the active asset manager. Returns the asset's handle.
// A handle of 0 draws one.
AssetHandle AddClip(const RiggedMesh& mesh, std::string_view name, std::unique_ptr<Animation> clip,
                    float playbackSpeed = 1.0f, AssetHandle handle = 0);
// Another animation asset for a clip already in the mesh's source.
AssetHandle AddClipAsset(const RiggedMesh& mesh, std::string_view name, float playbackSpeed, AssetHandle handle = 0);

// The chain's clips, their expected slots read from the functions they were sampled from:
// "Turn" (1 s, 31 samples): "arm" from 0 to 90 degrees about Z, the root track from 0 to (0, 0, 2);
// "Lift" (2 s): "spine" from its bind (0, 1, 0) up to (0, 2, 0);
// "TurnOther": the "Turn" motion made on the 4-bone chain (plays on the 3-bone chain through the bone map).
struct ChainClips {
    AssetHandle Turn = 0;
    AssetHandle Lift = 0;
    AssetHandle TurnOther = 0;
};
// With a first handle the three take it and the two after it (so that stored graphs can name them).
ChainClips AddChainClips(const RiggedMesh& three, const RiggedMesh& four, AssetHandle first = 0);
float TurnArmDegrees(float seconds);          // 90 s, held within [0, 1]
glm::vec3 TurnRootTranslation(float seconds); // (0, 0, 2 s)
glm::vec3 LiftSpineTranslation(float seconds); // (0, 1 + s / 2, 0)

// A looping player of the clip at speed 1, every input given.
PrototypeNode PlayerNode(UUID id, AssetHandle clip);
// The blend of the chain's clips: a Blend Space (node 1) of "Turn" at (0, 0) and "Lift" at (1, 0), both
// synchronised, its X fed by the graph input "Speed"; its pose the base of a One Shot (node 2, fades 0.1 s)
// whose nested graph plays "Turn"; the graph input event "Wave" triggers the one shot, whose "OnFinished"
// leaves as the graph event "Finished"; the one shot's pose is the graph's "Pose".
std::unique_ptr<GraphPrototype> WaveBlendPrototype(AssetHandle mesh, const ChainClips& clips);
// A chain of n bones named prefix + "bone" + i, each on the one before at (0, 0.1, 0). Two chains of one
// length and other prefixes ("Rig:") map bone for bone through the retargeting names.
RiggedMesh ChainMesh(uint32_t bones, const std::string& prefix);

// An entity "Character" (the test gives it its AnimationComponent) and, below it, the bone entities of the chain
// ("hips" > "spine" > "arm") and "Body", a submesh of the mesh.
struct Character {
    Entity Root;
    std::vector<Entity> Bones;
    Entity Body;
};
Character MakeCharacter(Scene& scene, AssetHandle mesh);

} // namespace Tovin::Testing
