#pragma once

#include <cstdint>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin {
class MujocoSceneInstance;
class Scene;
} // namespace Tovin

namespace Tovin::Robotics {

class RobotAgentRegistry;

// The write side of script-driven robots: controls onto a MuJoCo scene's actuators, and resets of chosen
// agents to given base and joint states. States come in engine world space and are turned into MuJoCo's
// frame by the instance's root offset and engine-to-MuJoCo rotation; the base turns a further +90 degrees
// about MuJoCo's Z. Every message goes to the client log at error level. Main thread, between steps.
class RobotEnv {
public:
    // What a reset reads, each per-agent array indexed by agent index; the joint arrays hold the values of
    // all agents one after the other, agent c's from JointOffsets[c] on. Rotations are x, y, z, w of any
    // length. An agent whose entries lie past the arrays is refused; nothing is read beyond them.
    struct ResetInputs {
        std::span<const glm::vec3> Positions;
        std::span<const glm::quat> Rotations;
        std::span<const glm::vec3> LinearVelocities;
        std::span<const glm::vec3> AngularVelocities;
        std::span<const float> JointPositions;
        std::span<const float> JointVelocities;
        std::span<const int32_t> JointCounts;
        std::span<const int32_t> JointOffsets;
        int32_t Count = 0;
        std::span<const int32_t> AgentIndices; // empty: agents 0 up to Count and the registry's slots
    };

    // ctrl[ids[i]] = values[i] for the first min(counts) pairs, clamped where the model limits that
    // actuator's control; ids outside the actuators are skipped silently. No step or forward pass.
    static void ApplyControls(MujocoSceneInstance* instance, const int32_t* ids, int32_t idCount, const float* values,
                              int32_t valueCount);
    // Resets the chosen agents, then once (also when none was reset): activations from controls, the
    // forward pass, and the entities of scene moved to the new poses.
    static void Reset(const RobotAgentRegistry* registry, MujocoSceneInstance* instance, Scene* scene,
                      const ResetInputs& inputs);
    // One agent: its base through its free joint, then its first jointCount joints and the actuators that
    // hold them. The joint arrays hold at least jointCount values when jointCount is above 0.
    static void ResetAgent(const RobotAgentRegistry* registry, MujocoSceneInstance* instance, const glm::vec3& position,
                           const glm::quat& rotation, const glm::vec3& linearVelocity,
                           const glm::vec3& angularVelocity, const float* jointPositions,
                           const float* jointVelocities, int32_t jointCount, int32_t agentIndex);
};

} // namespace Tovin::Robotics
