/*
 * Builds the in-memory meshes, clips, graph prototypes and scene entities for animation graph
 * tests. MakeMesh() turns bone records into a skeleton and adds the mesh source and the mesh
 * through the asset manager, which must be active by then. A clip is sampled from a function by
 * MakeClip(), stored in the mesh source under a key by AddClip(), and named in graphs by the
 * handle of its animation asset. Clip data is indexed by slot: slot 0 is the root track and slot k
 * is bone k - 1.
 */
#include "Support/AnimationGraphFixtures.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "Support/PrototypeFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/TrackCodec.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

namespace {

// Name is borrowed and must stay alive at least until MakeMesh() returns. Parent is the index of
// an earlier record, or NullIndex for the root bone.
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
    // Runs once the whole hierarchy is in place and before the skeleton moves into the source;
    // after that it is reached through the mesh's GetSkeleton().
    skeleton->CalculateBoneMatrices();
    mesh.Source->SetSkeleton(std::move(skeleton));
    mesh.SourceHandle = AssetManager::AddMemoryOnlyAsset(mesh.Source);
    // The mesh is created from the source's handle, so the source has to be added first.
    mesh.MeshHandle = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(mesh.SourceHandle));
    return mesh;
}

BoneTransform Up() { return BoneTransform{{0.0f, 1.0f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}; }

BoneTransform TurnedHips()
{
    return BoneTransform{{0.0f, 1.0f, 0.0f}, 2.0f, glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f))};
}

constexpr float SampleRate = 30.0f;

// These false and zero settings must match the ones AddClipAsset() passes, or the asset would ask
// for another key than the one the clip is stored under.
uint64_t PlainKey(std::string_view name)
{
    return MakeAnimationKey(name, false, 0, glm::bvec3(false), glm::bvec3(false), false);
}

// Gives the pose of a slot that a motion leaves alone: the bone's bind transform, or the default
// transform for the root track.
BoneTransform BindSlot(const Skeleton& skeleton, uint32_t slot)
{
    return slot == 0 ? BoneTransform{} : skeleton.GetBoneTransform(slot - 1);
}

glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)); }

// The "Turn" motion on a skeleton whose arm is the bone named "arm".
ClipSample TurnOn(const Skeleton& skeleton)
{
    // Turns a bone index into a slot: the arm is bone 2 and slot 3 on the three-bone chain, bone 3
    // and slot 4 on the four-bone chain. The returned function refers to the skeleton and must not
    // outlive it.
    const uint32_t arm = skeleton.GetBoneIndex("arm") + 1;
    return [&skeleton, arm](uint32_t slot, float seconds) {
        BoneTransform transform = BindSlot(skeleton, slot);
        if (slot == 0)
            transform.Translation = TurnRootTranslation(seconds);
        else if (slot == arm)
            transform.Rotation = AboutZ(TurnArmDegrees(seconds));
        return transform;
    };
}

} // namespace

// Clamping holds the end value outside the motion: 0.5 s gives 45 degrees and 3 s still gives 90.
// The two functions below do the same, the spine's over 2 seconds.
float TurnArmDegrees(float seconds) { return 90.0f * std::clamp(seconds, 0.0f, 1.0f); }
glm::vec3 TurnRootTranslation(float seconds) { return {0.0f, 0.0f, 2.0f * std::clamp(seconds, 0.0f, 1.0f)}; }
glm::vec3 LiftSpineTranslation(float seconds) { return {0.0f, 1.0f + std::clamp(seconds, 0.0f, 2.0f) / 2.0f, 0.0f}; }

std::unique_ptr<Animation> MakeClip(const Skeleton& skeleton, uint32_t samples, const ClipSample& sample)
{
    std::vector<TransformTrack> tracks(skeleton.GetBoneCount() + 1);
    for (uint32_t slot = 0; slot < tracks.size(); slot++) {
        TransformTrack& track = tracks[slot];
        track.OutputIndex = slot;
        if (slot > 0) {
            const uint32_t parent = skeleton.GetParentBoneIndex(slot - 1);
            // A bone without a parent hangs on the root track; any other parent index moves up by
            // one, so an arm whose parent is bone 1 gets parent track 2.
            track.ParentIndex = parent == Skeleton::NullIndex ? 0 : parent + 1;
        }
        for (uint32_t i = 0; i < samples; i++) {
            const BoneTransform transform = sample(slot, float(i) / SampleRate);
            track.Samples.push_back({transform.Rotation, transform.Translation, glm::vec3(transform.Scale)});
        }
    }
    CompressionResult result = CompressTransformTracks(tracks, CompressionSettings{SampleRate});
    // The samples include both ends, so 31 of them span 30 intervals, or 1 second. There must be
    // at least one, since the unsigned subtraction would wrap at 0.
    const float duration = float(samples - 1) / SampleRate;
    return std::make_unique<Animation>(&skeleton, duration, uint32_t(tracks.size()), result.Tracks);
}

std::unique_ptr<Animation> RefusedClip(const Skeleton& skeleton, float duration)
{
    // The buffer is zeroed, then given its true size and the codec's own algorithm version, so
    // that neither of these is what the codec objects to. It comes from the animation allocator
    // and is handed to the Animation, not freed here.
    auto* tracks = static_cast<CompressedTracks*>(GetAnimationAllocator().Allocate(32, 16));
    std::memset(tracks, 0, 32);
    tracks->TotalSize = 32;
    tracks->Tag = 0x12345678;
    tracks->AlgorithmVersion = TrackCodec::AlgorithmVersion;
    return std::make_unique<Animation>(&skeleton, duration, skeleton.GetBoneCount() + 1, tracks);
}

AssetHandle AddClip(const RiggedMesh& mesh, std::string_view name, std::unique_ptr<Animation> clip, float playbackSpeed,
                    AssetHandle handle)
{
    mesh.Source->SetAnimation(PlainKey(name), std::move(clip));
    return AddClipAsset(mesh, name, playbackSpeed, handle);
}

AssetHandle AddClipAsset(const RiggedMesh& mesh, std::string_view name, float playbackSpeed, AssetHandle handle)
{
    Ref<AnimationAsset> asset = Ref<AnimationAsset>::Create(mesh.SourceHandle, mesh.MeshHandle, name, false, 0,
                                                            glm::vec3(0.0f), glm::vec3(0.0f), false, playbackSpeed);
    // Has to be set before the asset is added, so that a chosen handle is the one it is registered
    // under.
    asset->Handle = handle;
    return AssetManager::AddMemoryOnlyAsset(asset);
}

ChainClips AddChainClips(const RiggedMesh& three, const RiggedMesh& four, AssetHandle first)
{
    // A first handle of 100 gives 100, 101 and 102. Zero stays zero for all three, since adding k
    // would ask for the handles 1 and 2 instead of drawing new ones.
    auto handle = [first](uint64_t k) { return uint64_t(first) == 0 ? AssetHandle(0) : AssetHandle(uint64_t(first) + k); };
    const Skeleton& chain = *three.GetSkeleton();
    const uint32_t spine = chain.GetBoneIndex("spine") + 1;
    ChainClips clips;
    clips.Turn = AddClip(three, "Turn", MakeClip(chain, 31, TurnOn(chain)), 1.0f, handle(0));
    clips.Lift = AddClip(three, "Lift", MakeClip(chain, 61, [&chain, spine](uint32_t slot, float seconds) {
                             BoneTransform transform = BindSlot(chain, slot);
                             if (slot == spine)
                                 transform.Translation = LiftSpineTranslation(seconds);
                             return transform;
                         }),
                         1.0f, handle(1));
    clips.TurnOther =
        AddClip(four, "TurnOther", MakeClip(*four.GetSkeleton(), 31, TurnOn(*four.GetSkeleton())), 1.0f, handle(2));
    return clips;
}

PrototypeNode PlayerNode(UUID id, AssetHandle clip)
{
    return AnimationNode("Animation Player", id,
                         {Endpoint("Animation", int64_t(uint64_t(clip))), Endpoint("PlaybackSpeed", 1.0f),
                          Endpoint("Offset", 0.0f), Endpoint("Loop", true)});
}

std::unique_ptr<GraphPrototype> WaveBlendPrototype(AssetHandle mesh, const ChainClips& clips)
{
    auto vertex = [](UUID id, float x, AssetHandle clip) {
        return AnimationNode("Blend Space Vertex", id, {Endpoint("X", x), Endpoint("Y", 0.0f),
                                                        Endpoint("Animation", int64_t(uint64_t(clip))),
                                                        Endpoint("Synchronize", true)});
    };
    // The vertices sit in a graph of their own, with nodes but no connections, which becomes the
    // blend space's subgraph.
    auto vertices = std::make_unique<GraphPrototype>(mesh);
    vertices->Nodes.push_back(vertex(11, 0.0f, clips.Turn));
    vertices->Nodes.push_back(vertex(12, 1.0f, clips.Lift));
    auto wave = AnimationPrototype(mesh);
    wave->Nodes.push_back(PlayerNode(21, clips.Turn));
    wave->Connections = {Connection(6, 21, "Pose", 0, "Pose")};

    GraphValue::Value wholePose = GraphValue::CreateObject("Bone");
    wholePose.AddMember("Index", int32_t(0));
    auto prototype = AnimationPrototype(mesh);
    prototype->Inputs = {Endpoint("Speed", 0.0f)};
    prototype->Nodes.push_back(AnimationNode("Blend Space", 1, {Endpoint("X", 0.0f), Endpoint("Y", 0.0f),
                                                               Endpoint("LerpSecondsPerUnitX", 0.0f),
                                                               Endpoint("LerpSecondsPerUnitY", 0.0f)}));
    // back() is the node just pushed, so its subgraph must be set before the next push_back.
    prototype->Nodes.back().Subgraph = std::move(vertices);
    prototype->Nodes.push_back(AnimationNode("One Shot", 2, {Endpoint("Weight", 1.0f), Endpoint("Additive", false),
                                                            Endpoint("BlendRootBone", wholePose),
                                                            Endpoint("BlendInDuration", 0.1f),
                                                            Endpoint("BlendOutDuration", 0.1f)}));
    prototype->Nodes.back().Subgraph = std::move(wave);
    // Node 0 stands for the graph itself: as a source it gives the input Speed and the event Wave,
    // as a destination it takes the event Finished and the output Pose.
    prototype->Connections = {Connection(2, 0, "Speed", 1, "X"), Connection(0, 1, "Pose", 2, "BasePose"),
                              Connection(5, 0, "Wave", 2, "Trigger"), Connection(7, 2, "OnFinished", 0, "Finished"),
                              Connection(6, 2, "Pose", 0, "Pose")};
    return prototype;
}

RiggedMesh ThreeBoneMesh()
{
    return MakeMesh({{"hips", Skeleton::NullIndex, TurnedHips()}, {"spine", 0, Up()}, {"arm", 1, Up()}});
}

RiggedMesh ChainMesh(uint32_t bones, const std::string& prefix)
{
    std::vector<std::string> names;
    std::vector<BoneRecord> records;
    names.reserve(bones);
    for (uint32_t i = 0; i < bones; i++)
        names.push_back(prefix + "bone" + std::to_string(i));
    // The records point into the strings, so the names are complete before the first c_str() is
    // taken. A short string may keep its characters inside the string object, and a vector that
    // grew would then move them.
    for (uint32_t i = 0; i < bones; i++)
        records.push_back({names[i].c_str(), i == 0 ? Skeleton::NullIndex : i - 1,
                           BoneTransform{{0.0f, 0.1f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}});
    return MakeMesh(records);
}

RiggedMesh ArmMesh()
{
    return MakeMesh({{"shoulder", Skeleton::NullIndex, Up()}, {"elbow", 0, Up()}, {"wrist", 1, Up()}, {"hand", 2, Up()}});
}

RiggedMesh FourBoneMesh()
{
    // The tail at index 1 shifts the spine from 1 to 2 and the arm from 2 to 3, so a clip carried
    // over by bone index alone would move the wrong bones.
    return MakeMesh({{"hips", Skeleton::NullIndex, TurnedHips()}, {"tail", 0, Up()}, {"spine", 0, Up()}, {"arm", 2, Up()}});
}

Character MakeCharacter(Scene& scene, AssetHandle mesh)
{
    Character character;
    character.Root = scene.CreateEntity("Character");
    // Each new entity becomes the parent of the next, which nests the chain and leaves Bones in
    // bone index order. The names must match those in ThreeBoneMesh().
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
