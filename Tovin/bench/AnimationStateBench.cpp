/*
 * Times two animation graph pieces against hand-written equivalents: a state machine held in a
 * crossfade, and a limb IK node. The baselines work directly on poses, decompression contexts and
 * bone positions, while the subjects step a graph or a single node by one frame per iteration.
 * Each benchmark first builds a StateRig, which owns the asset manager, mesh and clips and keeps
 * that manager active for the project while it lives. The crossfade subject gets its graph from
 * Crossfading, which assembles nested prototypes by node id. The labels only attach text to a
 * result; nothing here compares the timings.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Support/AnimationGraphFixtures.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

constexpr uint32_t Bones = 60;
constexpr float Frame = 1.0f / 60.0f;

// The sampler captures phase by value, so it can be called after this function has returned. Slot
// and phase are added inside the same sine, so neighbouring bones are one radian apart and the
// angle stays within 0.4 radians either way.
Testing::ClipSample Swing(float phase)
{
    return [phase](uint32_t slot, float seconds) {
        BoneTransform transform{{0.0f, 0.1f, 0.0f}, 1.0f, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
        // angleAxis expects a unit axis, hence the normalize; the fixed x of 1 means the vector
        // can never have zero length. Slot 7, for example, gives (1, 0.2, 0.2) before normalizing.
        transform.Rotation = glm::angleAxis(0.4f * std::sin(seconds * 6.0f + float(slot) + phase),
                                            glm::normalize(glm::vec3(1.0f, 0.1f * float(slot % 5), 0.2f)));
        return transform;
    };
}

// A 60-bone chain in an asset manager of its own with two 2 s clips.
struct StateRig {
    StateRig()
    {
        // Made active before the mesh and clips are added, and needed later too: ClipOf looks
        // handles up through AssetManager without naming this manager.
        Project::SetActiveAssetManager(Manager);
        Chain = Testing::ChainMesh(Bones, "");
        // The loop index is also the phase, so the two clips hold different rotations and blending
        // them is not a blend of equal poses.
        for (uint32_t i = 0; i < 2; i++)
            Clips.push_back(Testing::AddClip(Chain, "Swing" + std::to_string(i), Testing::MakeClip(*Chain.GetSkeleton(), 61, Swing(float(i)))));
    }
    // The destructor body runs before the members are destroyed, so the project lets go of the
    // manager while Manager still holds it.
    ~StateRig() { Project::SetActiveAssetManager(nullptr); }
    // Copying is ruled out because destroying either copy would clear the active manager under the
    // other.
    StateRig(const StateRig&) = delete;
    StateRig& operator=(const StateRig&) = delete;

    // The pointer is borrowed from the asset, so it must not be kept beyond the rig.
    const Animation* ClipOf(AssetHandle handle) const { return AssetManager::GetAsset<AnimationAsset>(handle)->GetAnimation(); }

    // Declared first, so it is created before the mesh and the clip list and destroyed after them.
    Ref<RuntimeAssetManager> Manager = Ref<RuntimeAssetManager>::Create();
    Testing::RiggedMesh Chain;
    std::vector<AssetHandle> Clips;
};

// A graph whose "Pose" is a machine of two quick states, crossfading from the first into the second over
// longer than any run.
struct CrossfadeGraph {
    Ref<AnimationGraphAsset> Asset; // holds the prototype the graph was made from
    Ref<AnimationGraph::AnimationGraph> Graph;
};

// Builds the prototypes from the inside out, because each node owns its subgraph and is moved into
// its parent once complete. Connections name nodes by id: 1 is the machine, 10 and 11 the states,
// 20 the transition and 21 the trigger inside it. Changing an id here means changing the
// connections that use it.
CrossfadeGraph Crossfading(const StateRig& rig)
{
    using Testing::AnimationNode, Testing::Connection, Testing::Endpoint;
    PrototypeNode machine = AnimationNode("State Machine", 1);
    machine.Subgraph = std::make_unique<GraphPrototype>(rig.Chain.MeshHandle);
    // The states get ids 10 and 11 in clip order, and each receives its clip's handle as a signed
    // 64-bit endpoint value.
    for (uint32_t i = 0; i < 2; i++)
        machine.Subgraph->Nodes.push_back(AnimationNode("Quick State", 10 + i, {Endpoint("Animation", int64_t(uint64_t(rig.Clips[i])))}));
    PrototypeNode transition = AnimationNode("Transition", 20);
    transition.Subgraph = std::make_unique<GraphPrototype>(rig.Chain.MeshHandle);
    // With steps of 1/60 s, a fade of 1e9 s would need 6e10 frames to finish, so the measured
    // frames stay inside it.
    transition.Subgraph->Outputs = {Endpoint("Auto", false), Endpoint("Synchronize", false), Endpoint("Duration", 1e9f)};
    transition.Subgraph->Nodes.push_back(AnimationNode("Bool Trigger", 21, {Endpoint("Value", true), Endpoint("TriggerIfTrue", true), Endpoint("TriggerIfFalse", false)}));
    transition.Subgraph->Connections = {Connection(13, 21, "OnTrigger", 0, "Transition")};
    machine.Subgraph->Nodes.push_back(std::move(transition));
    // The transition sits between the states: one link leads from 10 into 20, the other from 20 to
    // 11. Swapping 10 and 11 would reverse the fade.
    machine.Subgraph->Connections = {Connection(0, 10, "", 20, ""), Connection(0, 20, "", 11, "")};
    std::unique_ptr<GraphPrototype> prototype = Testing::AnimationPrototype(rig.Chain.MeshHandle);
    prototype->Nodes.push_back(std::move(machine));
    prototype->Connections = {Connection(6, 1, "Pose", 0, "Pose")};
    CrossfadeGraph made;
    made.Asset = Ref<AnimationGraphAsset>::Create();
    // The prototype has to be in the asset before CreateInstance is called on it. The resulting
    // graph may be null, which the caller checks.
    made.Asset->Prototype = std::move(prototype);
    made.Graph = made.Asset->CreateInstance(rig.Chain.MeshHandle, nullptr);
    return made;
}

} // namespace

// Two 60-bone clips a frame cross-faded: sampled by hand and blended once, against a state machine in its
// transition (the time steps, both quick states and the machine's pose).
static void AnimationCrossfade_Baseline(benchmark::State& state)
{
    StateRig rig;
    std::vector<DecompressionContext> contexts(2);
    std::vector<Pose::Owned> poses;
    std::vector<AnimationGraph::PoseTrackWriter> writers(2);
    for (size_t i = 0; i < 2; i++) {
        // Contexts, poses and writers are set up once, outside the loop, so the timed part is
        // seeking, decompressing and blending.
        contexts[i].Initialize(rig.ClipOf(rig.Clips[i])->GetCompressedTracks());
        // A pose has one transform more than there are bones, which makes index Bones (60) the
        // last valid one; the loops read that one.
        poses.push_back(Pose::Create(Bones + 1));
        // The writer holds a plain pointer, so poses must keep owning the target for as long as
        // the writer is used.
        writers[i].Target = poses[i].get();
    }
    Pose::Owned out = Pose::Create(Bones + 1);
    float time = 0.0f;
    for (auto _ : state) {
        // Wrapping at 2 keeps every seek inside the two-second clips, however many iterations run.
        time = std::fmod(time + Frame, 2.0f);
        for (size_t i = 0; i < 2; i++) {
            contexts[i].Seek(time);
            contexts[i].DecompressTracks(writers[i]);
        }
        Pose::Blend(*poses[0], *poses[1], 0.5f, *out);
        benchmark::DoNotOptimize(out->GetBoneTransforms()[Bones].Rotation);
    }
}

static void AnimationCrossfade_Subject(benchmark::State& state)
{
    StateRig rig;
    const CrossfadeGraph made = Crossfading(rig);
    if (!made.Graph) {
        state.SkipWithError("the cross-fading graph could not be made");
        return;
    }
    Ref<AnimationGraph::AnimationGraph> graph = made.Graph;
    // Fetched once, so the loop relies on the graph writing every frame into this same pose.
    Pose* pose = graph->GetPose();
    for (auto _ : state) {
        graph->Process(Frame);
        benchmark::DoNotOptimize(pose->GetBoneTransforms()[Bones].Rotation);
    }
    state.SetLabel("limit=1.3");
}

// The last three bones of the 60-bone chain reaching for a point out of reach (so all 15 passes run): the
// model transforms and the passes by hand, against the limb node's frame.
static void AnimationLimbIK_Baseline(benchmark::State& state)
{
    StateRig rig;
    const Skeleton& skeleton = *rig.Chain.GetSkeleton();
    Pose::Owned pose = Pose::Create(Bones + 1);
    Skeleton::FillBindPose(*pose, skeleton);
    const glm::vec3 target(10.0f, 0.0f, 0.0f);
    // Entry i is the distance between positions i - 1 and i, so entry 0 is unused. The three links
    // reach 0.3 at most, against a target 10 away.
    const float lengths[4] = {0.0f, 0.1f, 0.1f, 0.1f};
    glm::vec3 positions[4];
    for (auto _ : state) {
        const std::vector<BoneTransform> model = Pose::GetModelSpaceTransforms(*pose, skeleton);
        // Fills the joints from model entries 57, 58 and 59. The fourth position is the chain's
        // tip, which has no bone of its own and is found by carrying a 0.1 offset through the last
        // bone's transform.
        for (uint32_t k = 0; k < 3; k++)
            positions[k] = model[Bones - 3 + k].Translation;
        positions[3] = positions[2] + Transform::TransformVector(model[Bones - 1], {0.0f, lengths[3], 0.0f});
        const glm::vec3 root = positions[0];
        for (int pass = 0; pass < 15; pass++) {
            positions[3] = target;
            // This sweep runs from the target back towards the root, placing each joint at link
            // length from the neighbour just moved. It drags the root along, so the root is put
            // back before the outward sweep restores the lengths from that end.
            for (int i = 3; i >= 1; i--)
                positions[i - 1] = positions[i] + glm::normalize(positions[i - 1] - positions[i]) * lengths[i];
            positions[0] = root;
            for (int k = 1; k <= 3; k++)
                positions[k] = positions[k - 1] + glm::normalize(positions[k] - positions[k - 1]) * lengths[k];
        }
        benchmark::DoNotOptimize(positions[3]);
    }
}

static void AnimationLimbIK_Subject(benchmark::State& state)
{
    StateRig rig;
    std::unique_ptr<AnimationGraph::NodeProcessor> limb(AnimationGraph::Factory::Registry.at(Identifier("LimbIK"))(UUID(1), Bones));
    GraphValue::Value bone = GraphValue::CreateObject("Bone");
    bone.AddMember("Index", int32_t(Bones));
    GraphValue::Value length(int32_t(3));
    GraphValue::Value target = Utils::MakeVec3Value({10.0f, 0.0f, 0.0f});
    // The streams are given views, so bone, length and target must stay alive while the node is
    // processed.
    limb->Streams.InStreams.at(Identifier("Bone")) = bone.GetView();
    limb->Streams.InStreams.at(Identifier("ChainLength")) = length.GetView();
    limb->Streams.InStreams.at(Identifier("Target")) = target.GetView();
    limb->Init(rig.Chain.GetSkeleton());
    // A reference into the node's output storage, so each read sees what the latest Process call
    // wrote.
    const Pose& pose = *reinterpret_cast<const Pose*>(limb->Streams.OutStreams.at(Identifier("Pose")).GetRawData());
    for (auto _ : state) {
        limb->Process(Frame);
        benchmark::DoNotOptimize(pose.GetBoneTransforms()[Bones].Rotation);
    }
    state.SetLabel("limit=2");
}

BENCHMARK(AnimationCrossfade_Baseline)->Name("AnimationCrossfade/Baseline");
BENCHMARK(AnimationCrossfade_Subject)->Name("AnimationCrossfade/Subject");
BENCHMARK(AnimationLimbIK_Baseline)->Name("AnimationLimbIK/Baseline");
BENCHMARK(AnimationLimbIK_Subject)->Name("AnimationLimbIK/Subject");
