/*
 * Ties a node graph to one mesh's skeleton and exposes the pose it produces. The constructor
 * connects the output event to the queue and finds the skeleton; Initialize then prepares the
 * nodes and the pose output. GetPose and the duration and time getters read what that output views
 * at the moment, and SetAnimationTime refreshes it by processing a step of zero length.
 */
#include "Tovin/AnimationGraph/AnimationGraph.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

AnimationGraph::AnimationGraph(UUID id, AssetHandle mesh) : Graph(id), MeshHandle(mesh)
{
    // The handler captures this, and OutEvents stores the address of a member, so the graph must
    // stay at one address. The wiring precedes the mesh lookup, so a graph whose mesh is not found
    // still queues its events.
    GraphEvent.Destinations.push_back(std::make_shared<InputEvent>(
        [this](Identifier event) { OutgoingEvents.Push(MakeGraphEvent(event)); }));
    OutEvents.try_emplace(GraphEventID, &GraphEvent);

    Ref<Asset> asset = AssetManager::GetAsset<Asset>(mesh);
    if (!asset || asset->GetAssetType() != AssetType::Mesh)
        return;
    Ref<Mesh> meshAsset = asset.As<Mesh>();
    Ref<Asset> source = AssetManager::GetAsset<Asset>(meshAsset->GetMeshSource());
    if (!source || source->GetAssetType() != AssetType::MeshSource)
        return;
    // The skeleton is a bare pointer into the mesh source; without this reference it would dangle
    // once the source is released.
    m_SkeletonOwner = source;
    m_Skeleton = meshAsset->GetSkeleton();
}

AnimationGraph::~AnimationGraph() = default;

uint32_t AnimationGraph::GetBoneCount() const { return m_Skeleton ? m_Skeleton->GetBoneCount() : 0; }

Pose* PoseOf(const GraphValue::ValueView& view, uint32_t boneCount)
{
    // Only the runtime's own poses are viewed through the shared type: a prototype value of class "Pose"
    // holds the header alone.
    if (!view.GetRawData() || &view.GetType() != &PoseValueType())
        return nullptr;
    Pose* pose = reinterpret_cast<Pose*>(view.GetRawData());
    // Slot 0 is the root motion, so a skeleton of 20 bones needs 21 slots. A pose of another size
    // is refused, as its slots would not match the bones.
    return pose->NumBones == boneCount + 1 ? pose : nullptr;
}

void AnimationGraph::Initialize(Ref<AnimationGraph> source)
{
    Init(m_Skeleton);
    GraphValue::ValueView& output = OutputEndpoint.Streams.InStreams.at(PoseOutput);
    // An int64 in this place marks an output that no node drives; once it views a pose, the block
    // is skipped. DefaultPose owns the memory the view points to and must live as long as the view
    // is used.
    if (output.IsInt64() && m_Skeleton) {
        DefaultPose = Pose::Create(m_Skeleton->GetBoneCount() + 1);
        Skeleton::FillBindPose(*DefaultPose, *m_Skeleton);
        output = GraphValue::ValueView(PoseValueType(), DefaultPose.get(), nullptr);
    }
    if (source)
        NodeGraph::CopyGraphInputs(*source, *this);
    Initialized = true;
}

void CopyGraphInputs(AnimationGraph& from, AnimationGraph& to) { NodeGraph::CopyGraphInputs(from, to); }

Pose* AnimationGraph::GetPose() { return PoseOf(OutputEndpoint.Streams.InStreams.at(PoseOutput), GetBoneCount()); }

float AnimationGraph::GetAnimationDuration()
{
    const Pose* pose = GetPose();
    // Without a pose the duration is 0, so a caller that divides by it has to check first.
    return pose ? pose->AnimationDuration : 0.0f;
}

float AnimationGraph::GetAnimationTime()
{
    const Pose* pose = GetPose();
    return pose ? pose->AnimationTime : 0.0f;
}

void AnimationGraph::SetAnimationTime(float time)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->SetAnimationTime(time);
    Process(0.0f);
}

void AnimationGraph::HandleOutgoingEvents(void* context, OutgoingEventHandler callback)
{
    OutgoingEvents.Drain(context, callback);
}

} // namespace Tovin::AnimationGraph
