#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/Timestep.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/Math/BoneTransform.h"
#include "Tovin/Scene/GraphEvent.h"

namespace Tovin {
class Skeleton;
class AnimationGraphAsset;

// A graph instance's inputs by 32-bit id (the Identifier of the input's name), in declaration order.
class GraphInputTable {
public:
    using Entry = std::pair<uint32_t, GraphValue::Value>;

    // Adds the input at the end when the id is new.
    void Set(uint32_t id, GraphValue::Value value);
    GraphValue::Value* Find(uint32_t id);
    // Throws std::out_of_range for an id the graph does not declare.
    GraphValue::Value& At(uint32_t id);
    const std::vector<Entry>& GetEntries() const { return m_Inputs; }

private:
    std::vector<Entry> m_Inputs;
};

// Events a graph raised during its steps, oldest first. Filled and drained on the main thread.
class GraphEventQueue {
public:
    void Push(const GraphEvent& event) { m_Events.push_back(event); }
    bool IsEmpty() const { return m_Events.empty(); }
    size_t Size() const { return m_Events.size(); }

    // Hands every queued record to the callback, oldest first, and empties the queue. A record the
    // callback raises goes out in the same drain.
    template <typename Callback>
    void Drain(Callback&& callback)
    {
        while (!m_Events.empty()) {
            const GraphEvent event = m_Events.front();
            m_Events.pop_front();
            callback(event);
        }
    }
    void Clear() { m_Events.clear(); }

private:
    std::deque<GraphEvent> m_Events;
};
} // namespace Tovin

// The live graph instance that animation components hold. The animation graph runtime does not exist yet:
// an instance counts the steps it was given and holds the outputs a graph would produce, which only its
// owner (and tests) write.
namespace Tovin::AnimationGraph {

// The graph's output after an update: the root's motion over that step and the bone poses, local to
// their parent bones, in skeleton order.
struct Pose {
    glm::vec3 RootMotionTranslation = {0.0f, 0.0f, 0.0f};
    glm::quat RootMotionRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<BoneTransform> Bones;
};

class AnimationGraph : public RefCounted {
public:
    explicit AnimationGraph(const Skeleton* skeleton = nullptr, AssetHandle mesh = 0)
        : m_Skeleton(skeleton), m_Mesh(mesh) {}

    // The skeleton the graph animates; not owned (the mesh source holds it). May be null.
    const Skeleton* GetSkeleton() const { return m_Skeleton; }
    // The mesh the instance was made on.
    AssetHandle GetMeshHandle() const { return m_Mesh; }
    // Back to the start state; the inputs keep their values.
    void Initialize();

    GraphInputTable Inputs;

    void Update(Timestep) { m_UpdateCount++; }
    uint32_t GetUpdateCount() const { return m_UpdateCount; }

    Pose& GetPose() { return m_Pose; }
    GraphEventQueue& GetEvents() { return m_Events; }

private:
    const Skeleton* m_Skeleton;
    AssetHandle m_Mesh;
    uint32_t m_UpdateCount = 0;
    Pose m_Pose;
    GraphEventQueue m_Events;
};
} // namespace Tovin::AnimationGraph

namespace Tovin {

// An instance of a graph asset that holds a compiled prototype: its inputs start from the asset's graph
// inputs; it animates the mesh's skeleton (none when the mesh or its source does not load).
Ref<AnimationGraph::AnimationGraph> CreateAnimationGraphInstance(const AnimationGraphAsset& asset, AssetHandle mesh);

} // namespace Tovin
