/*
 * Times an animation player and a blend space, each run as a single node without a graph around
 * it, against the same clips sampled by hand. A ClipRig provides the skeletons and clips and makes
 * its asset manager the active one; a BoundNode holds a node and the values its inputs view. Each
 * pass moves the time on by one sixtieth of a second and reads a rotation from the resulting pose,
 * so the work cannot be optimised away. The rig is declared before the nodes and poses that use it
 * and so outlives them.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Support/AnimationGraphFixtures.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

// Poses are created with Bones + 1 transforms, so index Bones, which the loops read, is the last
// one.
constexpr uint32_t Bones = 60;
constexpr float Frame = 1.0f / 60.0f;

// Every bone swinging about its own axis at its own phase, the root moving forwards.
Testing::ClipSample Swing(float phase)
{
    // The phase is captured by value because the function returned here outlives this call. Slot 0
    // moves 1.3 units a second, 2.6 over a 2 s clip, while the other slots keep an offset of 0.1.
    return [phase](uint32_t slot, float seconds) {
        BoneTransform transform{{0.0f, slot == 0 ? 1.3f * seconds : 0.1f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        // The angle stays within 0.4 radians either way. angleAxis expects a unit axis, hence the
        // normalize; slot 7, for one, gets the direction (1, 0.2, 0.2).
        transform.Rotation = glm::angleAxis(0.4f * std::sin(seconds * 6.0f + float(slot) + phase),
                                            glm::normalize(glm::vec3(1.0f, 0.1f * float(slot % 5), 0.2f)));
        return transform;
    };
}

// Two 60-bone chains in an asset manager of their own, three 2 s clips on the first and one on the second.
struct ClipRig {
    ClipRig()
    {
        // The helpers below are not handed a manager, so this one has to be active before they add
        // meshes and clips. It exists already, as members are initialised before the constructor's
        // body.
        Project::SetActiveAssetManager(Manager);
        Own = Testing::ChainMesh(Bones, "");
        Other = Testing::ChainMesh(Bones, "Rig:");
        // 61 samples over 2 s are 60 steps, or 30 a second. The phases 0, 1 and 2 make the three
        // clips differ.
        for (uint32_t i = 0; i < 3; i++)
            Clips.push_back(Testing::AddClip(Own, "Swing" + std::to_string(i),
                                             Testing::MakeClip(*Own.GetSkeleton(), 61, Swing(float(i)))));
        // This has the same movement as Clips[0], so the retarget pair differs from the plain one
        // in its skeleton and not in its motion.
        OtherClip = Testing::AddClip(Other, "Swing", Testing::MakeClip(*Other.GetSkeleton(), 61, Swing(0.0f)));
    }
    ~ClipRig() { Project::SetActiveAssetManager(nullptr); }
    // A copy's destructor would clear the active manager while the first rig still needed it.
    ClipRig(const ClipRig&) = delete;
    ClipRig& operator=(const ClipRig&) = delete;

    // The pointer does not own the clip and is good for as long as the manager keeps the asset.
    const Animation* ClipOf(AssetHandle handle) const
    {
        return AssetManager::GetAsset<AnimationAsset>(handle)->GetAnimation();
    }

    Ref<RuntimeAssetManager> Manager = Ref<RuntimeAssetManager>::Create();
    Testing::RiggedMesh Own, Other;
    std::vector<AssetHandle> Clips;
    AssetHandle OtherClip = 0;
};

// A node with its inputs bound to values it keeps.
struct BoundNode {
    std::unique_ptr<AnimationGraph::NodeProcessor> Node;
    // Each value has its own allocation, so the views bound to it stay valid when the vector grows
    // or the BoundNode is moved.
    std::vector<std::unique_ptr<GraphValue::Value>> Values;

    void Set(const char* pin, GraphValue::Value value)
    {
        Values.push_back(std::make_unique<GraphValue::Value>(std::move(value)));
        // The view is taken from the stored value, not from the parameter, which is gone after the
        // call. An unknown pin makes at() throw.
        Node->Streams.InStreams.at(Identifier(pin)) = Values.back()->GetView();
    }
};

BoundNode Player(const ClipRig& rig, AssetHandle clip)
{
    BoundNode player{std::unique_ptr<AnimationGraph::NodeProcessor>(
        AnimationGraph::Factory::Registry.at(Identifier("Animation Player"))(UUID(1), Bones)), {}};
    // Pins carry signed integers, so the handle's 64 bits are passed as an int64_t.
    player.Set("Animation", int64_t(uint64_t(clip)));
    player.Set("PlaybackSpeed", 1.0f);
    player.Set("Offset", 0.0f);
    player.Set("Loop", true);
    // The inputs are bound before Init, so the node finds them in place.
    player.Node->Init(rig.Own.GetSkeleton());
    return player;
}

// What the player does at the least: seek the clip and write every track into a pose.
void SeekAndDecompress(benchmark::State& state, bool retarget)
{
    ClipRig rig;
    const Animation* clip = rig.ClipOf(retarget ? rig.OtherClip : rig.Clips[0]);
    DecompressionContext context;
    context.Initialize(clip->GetCompressedTracks());
    Pose::Owned source = Pose::Create(Bones + 1), pose = Pose::Create(Bones + 1);
    // Transforms that no track writes start out with the bind pose's values.
    Skeleton::FillBindPose(*pose, *rig.Own.GetSkeleton());
    // The bone map is fetched before the loop, so its cost is not timed, and the shared pointer
    // keeps it alive throughout.
    const std::shared_ptr<const BoneMap> map = Retargeting::GetBoneMap(rig.Other.GetSkeleton(), rig.Own.GetSkeleton());
    AnimationGraph::PoseTrackWriter writer;
    // When retargeting, the tracks go into source and RetargetPose fills pose from it; otherwise
    // they go straight into pose. Either way pose holds the result.
    writer.Target = retarget ? source.get() : pose.get();
    float time = 0.0f;
    for (auto _ : state) {
        // Wraps the time at the clip's end, as the player's Loop does: 1.99 s plus a frame is
        // about 2.007, which becomes 0.007.
        time = std::fmod(time + Frame, clip->GetDuration());
        context.Seek(time);
        context.DecompressTracks(writer);
        if (retarget)
            Retargeting::RetargetPose({source->GetBoneTransforms(), source->NumBones}, {pose->GetBoneTransforms(), pose->NumBones},
                                      *rig.Other.GetSkeleton(), *rig.Own.GetSkeleton(), *map);
        benchmark::DoNotOptimize(pose->GetBoneTransforms()[Bones].Rotation);
    }
}

void PlayerProcess(benchmark::State& state, bool retarget, const char* limit)
{
    ClipRig rig;
    BoundNode player = Player(rig, retarget ? rig.OtherClip : rig.Clips[0]);
    // The cast holds because Player made the node from the "Animation Player" entry. The pose is
    // looked up once, outside the loop.
    const Pose& pose = *static_cast<AnimationGraph::AnimationPlayer&>(*player.Node).out_Pose;
    for (auto _ : state) {
        player.Node->Process(Frame);
        benchmark::DoNotOptimize(pose.GetBoneTransforms()[Bones].Rotation);
    }
    state.SetLabel(limit);
}

} // namespace

// One 60-bone clip a frame: sampled by hand, and by a player (with the time step, root motion and pose).
static void AnimationPlayerProcess_Baseline(benchmark::State& state) { SeekAndDecompress(state, false); }
static void AnimationPlayerProcess_Subject(benchmark::State& state) { PlayerProcess(state, false, "limit=1.2"); }
// The same clip made on another chain, carried through the bone map.
static void AnimationPlayerRetarget_Baseline(benchmark::State& state) { SeekAndDecompress(state, true); }
static void AnimationPlayerRetarget_Subject(benchmark::State& state) { PlayerProcess(state, true, "limit=1.3"); }

// Three clips mixed by the weights of a point inside their triangle: three poses sampled by hand and blended
// twice, against a blend space's frame.
static void AnimationBlendSpace_Baseline(benchmark::State& state)
{
    ClipRig rig;
    std::vector<DecompressionContext> contexts(3);
    std::vector<Pose::Owned> poses;
    // Each clip has its own context and pose, so all three samples are there when blending begins.
    std::vector<AnimationGraph::PoseTrackWriter> writers(3);
    for (size_t i = 0; i < 3; i++) {
        contexts[i].Initialize(rig.ClipOf(rig.Clips[i])->GetCompressedTracks());
        poses.push_back(Pose::Create(Bones + 1));
        writers[i].Target = poses[i].get();
    }
    Pose::Owned ab = Pose::Create(Bones + 1), out = Pose::Create(Bones + 1);
    float time = 0.0f;
    for (auto _ : state) {
        time = std::fmod(time + Frame, 2.0f);
        for (size_t i = 0; i < 3; i++) {
            contexts[i].Seek(time);
            contexts[i].DecompressTracks(writers[i]);
        }
        // The two blends give the weights 0.5, 0.25 and 0.25: the first leaves 2/3 and 1/3, and
        // the second scales these by 0.75 and adds a quarter of the third pose.
        Pose::Blend(*poses[0], *poses[1], 1.0f / 3.0f, *ab);
        Pose::Blend(*ab, *poses[2], 0.25f, *out);
        benchmark::DoNotOptimize(out->GetBoneTransforms()[Bones].Rotation);
    }
}

static void AnimationBlendSpace_Subject(benchmark::State& state)
{
    ClipRig rig;
    BoundNode space{std::unique_ptr<AnimationGraph::NodeProcessor>(
        AnimationGraph::Factory::Registry.at(Identifier("Blend Space"))(UUID(1), Bones)), {}};
    auto& node = static_cast<AnimationGraph::BlendSpace&>(*space.Node);
    const float positions[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    // The vertices are added before Init, with IDs 2 to 4 since the blend space itself has 1.
    for (size_t i = 0; i < 3; i++)
        node.Vertices.push_back(AnimationGraph::Factory::CreateBlendSpaceVertex(
            Testing::AnimationNode("Blend Space Vertex", UUID(2 + i),
                                   {Testing::Endpoint("X", positions[i][0]), Testing::Endpoint("Y", positions[i][1]),
                                    Testing::Endpoint("Animation", int64_t(uint64_t(rig.Clips[i]))),
                                    Testing::Endpoint("Synchronize", true)}),
            Bones));
    // In the triangle (0,0), (1,0), (0,1) this point weighs the corners 0.5, 0.25 and 0.25, the
    // same mix as the baseline.
    space.Set("X", 0.25f);
    space.Set("Y", 0.25f);
    node.Init(rig.Own.GetSkeleton());
    for (auto _ : state) {
        node.Process(Frame);
        benchmark::DoNotOptimize(node.out_Pose->GetBoneTransforms()[Bones].Rotation);
    }
    state.SetLabel("limit=1.5");
}

// No unit is set, so times are reported in the library's default, nanoseconds.
BENCHMARK(AnimationPlayerProcess_Baseline)->Name("AnimationPlayerProcess/Baseline");
BENCHMARK(AnimationPlayerProcess_Subject)->Name("AnimationPlayerProcess/Subject");
BENCHMARK(AnimationPlayerRetarget_Baseline)->Name("AnimationPlayerRetarget/Baseline");
BENCHMARK(AnimationPlayerRetarget_Subject)->Name("AnimationPlayerRetarget/Subject");
BENCHMARK(AnimationBlendSpace_Baseline)->Name("AnimationBlendSpace/Baseline");
BENCHMARK(AnimationBlendSpace_Subject)->Name("AnimationBlendSpace/Subject");
