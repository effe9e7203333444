#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/Timestep.h"

namespace Tovin {
struct Skeleton;

// One record of a graph's outgoing event queue. Scripts receive it unchanged; its layout belongs to
// the managed side.
struct GraphEvent {
    std::array<uint8_t, 24> Bytes{};
};
static_assert(sizeof(GraphEvent) == 24);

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

// The live graph instances that animation and robot-controller components hold. The graph runtimes do not
// exist yet: an instance counts the steps it was given and holds the outputs a graph would produce, which
// only its owner (and tests) write.
namespace Tovin::AnimationGraph {

struct BoneTransform {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    float Scale = 1.0f; // uniform
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
};

// The graph's output after an update: the root's motion over that step and the bone poses, local to
// their parent bones, in skeleton order.
struct Pose {
    glm::vec3 RootMotionTranslation = {0.0f, 0.0f, 0.0f};
    glm::quat RootMotionRotation = {1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<BoneTransform> Bones;
};

class AnimationGraph : public RefCounted {
public:
    explicit AnimationGraph(const Skeleton* skeleton = nullptr) : m_Skeleton(skeleton) {}

    // The skeleton the graph animates; not owned (the mesh source holds it). May be null.
    const Skeleton* GetSkeleton() const { return m_Skeleton; }

    void Update(Timestep) { m_UpdateCount++; }
    uint32_t GetUpdateCount() const { return m_UpdateCount; }

    Pose& GetPose() { return m_Pose; }
    GraphEventQueue& GetEvents() { return m_Events; }

private:
    const Skeleton* m_Skeleton;
    uint32_t m_UpdateCount = 0;
    Pose m_Pose;
    GraphEventQueue m_Events;
};
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {

// A motion graph's "JointStates" output: generalised positions (qpos, nq of them) and velocities
// (qvel, nv of them) of the robot it drives, in the MuJoCo model's order.
struct JointStates {
    uint32_t NQ = 0;
    int32_t NV = 0;
    std::vector<double> Values; // NQ positions, then NV velocities

    const double* Positions() const { return Values.data(); }
    const double* Velocities() const { return Values.data() + NQ; }
    void Assign(const std::vector<double>& positions, const std::vector<double>& velocities)
    {
        NQ = uint32_t(positions.size());
        NV = int32_t(velocities.size());
        Values = positions;
        Values.insert(Values.end(), velocities.begin(), velocities.end());
    }
};

inline constexpr Identifier JointStatesOutput = Identifier("JointStates");

// The world position of the robot controller being processed; limb IK nodes read it. Main thread.
inline glm::vec3& RobotRootPosition()
{
    static glm::vec3 s_Position = {0.0f, 0.0f, 0.0f};
    return s_Position;
}

class MotionGraph : public RefCounted {
public:
    void Process(Timestep) { m_ProcessCount++; }
    uint32_t GetProcessCount() const { return m_ProcessCount; }

    // Outputs by identifier; every motion graph has JointStatesOutput. Null for any other.
    JointStates* FindOutput(Identifier id) { return id == JointStatesOutput ? &m_JointStates : nullptr; }
    JointStates& GetJointStates() { return m_JointStates; }
    GraphEventQueue& GetEvents() { return m_Events; }

private:
    uint32_t m_ProcessCount = 0;
    JointStates m_JointStates;
    GraphEventQueue m_Events;
};
} // namespace Tovin::MotionGraph
