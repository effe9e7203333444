#pragma once

#include "Tovin/AnimationGraph/Graph.h"
#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/NodeGraph/EventQueue.h"
#include "Tovin/Renderer/Pose.h"

namespace Tovin::AnimationGraph {

inline constexpr Identifier PoseOutput = Identifier("Pose");

// A live animation graph on one mesh's skeleton. Its "Pose" output is the skeleton's pose each frame (slot 0
// the root motion, slot i + 1 bone i); the events that reach its output event "Event" wait in
// OutgoingEvents until the host drains them. Main thread, except that one other thread may drain the queue.
class AnimationGraph : public Graph {
public:
    static constexpr Identifier GraphEventID = Identifier("Event");

    // Looks the mesh up through the asset manager for its skeleton; a mesh that is not there, or has no
    // skeleton, leaves the graph without one.
    AnimationGraph(UUID id, AssetHandle mesh);
    ~AnimationGraph() override;

    // Inits every processor with the skeleton, gives an undriven "Pose" output the skeleton's bind pose, then
    // takes over the inputs of the graph this one replaces (may be null). std::out_of_range when the graph
    // has no "Pose" output. May be called again.
    void Initialize(Ref<AnimationGraph> source);

    AssetHandle GetMeshHandle() const { return MeshHandle; }
    const Skeleton* GetSkeleton() const { return m_Skeleton; }
    uint32_t GetBoneCount() const;

    // The pose the "Pose" output views; null while it views anything but a pose of the skeleton's bone
    // count + 1 slots (a graph without a skeleton, a mistyped output). std::out_of_range without the output.
    Pose* GetPose();
    float GetAnimationDuration() override;
    float GetAnimationTime() override;
    // Every processor's SetAnimationTime, then one Process of no time.
    void SetAnimationTime(float time) override;

    // Drains OutgoingEvents oldest first, also what the callback pushes; a null callback discards them.
    using OutgoingEventHandler = void (*)(void* context, const ::Tovin::GraphEvent& event);
    void HandleOutgoingEvents(void* context, OutgoingEventHandler callback);
    template <typename F>
    void HandleOutgoingEvents(F&& callback)
    {
        HandleOutgoingEvents(&callback, [](void* context, const ::Tovin::GraphEvent& event) { (*static_cast<F*>(context))(event); });
    }

    // The graph input of that id, or null; writing through its data changes what nodes read next Process.
    GraphValue::ValueView* FindInput(Identifier id) { return FindInStream(id); }

    // The graph keeps what owns its prototype (the values of undriven outputs are viewed there).
    void KeepAlive(Ref<RefCounted> owner) { m_PrototypeOwner = std::move(owner); }

    AssetHandle MeshHandle;
    bool Initialized = false;
    OutputEvent GraphEvent;
    NodeGraph::EventQueue OutgoingEvents;
    Pose::Owned DefaultPose; // what an undriven "Pose" output views, after Initialize

private:
    const Skeleton* m_Skeleton = nullptr;
    Ref<RefCounted> m_SkeletonOwner; // the mesh source that holds the skeleton
    Ref<RefCounted> m_PrototypeOwner;
};

// Graph inputs of from copied into the inputs of to with the same id and kind: bool, int32, int64, float32
// and float64 by value, strings by text, "vec<3,float,0>" objects by x, y and z. Others are left alone.
void CopyGraphInputs(AnimationGraph& from, AnimationGraph& to);

// The pose a view holds when it is a "Pose" object of boneCount + 1 slots, else null.
Pose* PoseOf(const GraphValue::ValueView& view, uint32_t boneCount);

} // namespace Tovin::AnimationGraph
