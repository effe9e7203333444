/*
 * Gives scripts their entry points for creating robot managers, filling agents, running policies
 * and driving the robot environment. A manager handle is looked up in one shared set of live
 * handles before its pointer is used. The environment calls also need the manager's registry, so a
 * script creates a manager, sets it up, and only then applies controls or resets. Array arguments
 * are read as views or copied into vectors, and a null array counts as an empty one.
 */
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "InternalCalls.g.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Robotics/PolicyNetwork.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Robotics/RobotEnv.h"
#include "Tovin/Robotics/RobotManagerHandles.h"
#include "Tovin/Script/Calls/MujocoSceneTarget.h"
#include "Tovin/Script/InteropArrays.h"
#include "Tovin/Script/ScriptCall.h"

// Robot managers and their agents, batch policies and the robot environment, for scripts. A manager
// travels as a handle that is checked against the managers alive; agent indices out of range do nothing.
namespace Tovin::Robotics {

namespace {

std::unordered_set<uint64_t>& LiveManagers()
{
    // Built on first use, so it does not depend on the initialisation order of globals in other
    // source files.
    static std::unordered_set<uint64_t> s_Live;
    return s_Live;
}

void ReportHandle(uint64_t handle) { TV_CORE_ERROR_TAG("Scripting", "RobotManager handle {} is not valid", handle); }

} // namespace

uint64_t AddRobotManagerHandle(RobotManager* manager)
{
    const uint64_t handle = reinterpret_cast<uint64_t>(manager);
    LiveManagers().insert(handle);
    return handle;
}

RobotManager* FindRobotManager(uint64_t handle)
{
    // Membership is tested on the bare number, before anything is read through it; a value that is
    // not in the set is never turned into a pointer.
    if (LiveManagers().contains(handle)) [[likely]]
        return reinterpret_cast<RobotManager*>(handle);
    ReportHandle(handle);
    return nullptr;
}

RobotManager* RemoveRobotManagerHandle(uint64_t handle)
{
    // erase tests and removes in one step: it returns 1 for a followed handle and 0 otherwise, so
    // each entry hands out its manager for deletion once.
    if (LiveManagers().erase(handle))
        return reinterpret_cast<RobotManager*>(handle);
    ReportHandle(handle);
    return nullptr;
}

} // namespace Tovin::Robotics

namespace Tovin::InternalCalls {

using namespace Robotics;

namespace {

// Joins the two lookups that every agent call needs. An unknown manager handle is logged by
// FindRobotManager, while an agent index out of range gives null without a message.
RobotAgent* FindAgent(uint64_t manager, int32_t agent)
{
    RobotManager* owner = FindRobotManager(manager);
    return owner ? owner->GetAgent(agent) : nullptr;
}

// The elements of an array argument; none for a null array, a count of 0 or less, or a count without data.
template <typename T>
std::span<const T> Elements(const Brenn::InteropArray<T>* array)
{
    // The length is tested while still signed, since a negative one would become a huge span size
    // after the cast.
    if (!array || !array->m_Elements || array->m_Length <= 0)
        return {};
    return {array->m_Elements, size_t(array->m_Length)};
}

// Makes an owned copy for lists that an agent keeps after the call; Elements only views the
// caller's memory.
template <typename T>
std::vector<T> Copy(const Brenn::InteropArray<T>* array)
{
    const std::span<const T> elements = Elements(array);
    return {elements.begin(), elements.end()};
}

// A null string becomes empty text, so the conversion is never asked to handle null.
std::string Text(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

} // namespace

// Returns 0 when memory runs out, a value that Destroy and Setup quietly accept as no manager. A
// negative count is not a failure here: the constructor turns it into 0 agents and the script
// still gets a live handle.
uint64_t RobotManager_Create(int32_t count)
{
    RobotManager* manager = nullptr;
    try {
        manager = new RobotManager(count);
    } catch (const std::bad_alloc&) {
        TV_ERROR("RobotManager: cannot allocate {} agents", count);
        return 0;
    }
    return AddRobotManagerHandle(manager);
}

void RobotManager_Destroy(uint64_t manager)
{
    if (manager == 0)
        return;
    // The handle leaves the live set before the destructor runs. For an unknown handle the removal
    // logs and gives null, and deleting null does nothing.
    delete RemoveRobotManagerHandle(manager);
}

void RobotManager_Setup(uint64_t manager)
{
    if (manager == 0)
        return;
    if (RobotManager* owner = FindRobotManager(manager))
        owner->Setup();
}

void RobotAgent_InitializeBuffers(uint64_t manager, int32_t agent, int32_t observationSize, int32_t actionSize)
{
    if (RobotAgent* target = FindAgent(manager, agent))
        target->InitializeBuffers(observationSize, actionSize);
}

int32_t RobotAgent_IsPolicyLoaded(uint64_t manager, int32_t agent)
{
    const RobotAgent* target = FindAgent(manager, agent);
    // Answers from the agent's own policy pointer, which is separate from the lookup by name in
    // Policy_BatchInference. An unknown manager or agent also gives 0.
    return target && target->m_Policy ? 1 : 0;
}

Brenn::InteropArray<float> RobotAgent_GetObservationBuffer(uint64_t manager, int32_t agent)
{
    const RobotAgent* target = FindAgent(manager, agent);
    return target ? CopyToInteropArray<float>(target->m_ObservationBuffer) : Brenn::InteropArray<float>();
}

void RobotAgent_SetJointHandles(uint64_t manager, int32_t agent, int32_t freeJoint, int32_t second, int32_t third,
                                Brenn::InteropArray<int32_t>* actuators, Brenn::InteropArray<int32_t>* positionAddresses,
                                Brenn::InteropArray<int32_t>* velocityAddresses, float* defaults, int32_t defaultCount)
{
    RobotAgent* target = FindAgent(manager, agent);
    if (!target)
        return;
    // Stays empty for a null pointer or a count of 0 or less. SetJointHandles replaces every list,
    // so an argument left out clears the agent's earlier values instead of keeping them.
    std::vector<float> values;
    if (defaults && defaultCount > 0)
        values.assign(defaults, defaults + defaultCount);
    target->SetJointHandles(freeJoint, second, third, Copy(actuators), Copy(positionAddresses), Copy(velocityAddresses),
                            std::move(values));
}

int32_t Policy_Load(Brenn::String name, Brenn::String path, int32_t observationSize, int32_t actionSize)
{
    ScriptCall call("Policy_Load");
    if (!call.NotNull(name, "name") || !call.NotNull(path, "path"))
        return 0;
    return PolicyNetwork::Load(std::string(name), std::string(path), observationSize, actionSize) ? 1 : 0;
}

void Policy_BatchInference(Brenn::String name, float* observations, int32_t observationCount, float* actions,
                           int32_t actionCount, int32_t batch)
{
    const std::string policy = Text(name);
    // A name that is not loaded ends the call without a message and leaves the action buffer
    // untouched.
    PolicyNetwork* network = PolicyNetwork::IsLoaded(policy);
    if (!network)
        return;
    // Computed in 64 bits because the product can pass the int32_t range: a batch of 70000 with
    // 50000 observations needs 3500000000 values. For a batch of 4 with 48 observations and 12
    // actions the needs are 192 and 48; larger buffers pass too.
    const int64_t needObs = int64_t(batch) * int64_t(network->GetObsDim());
    const int64_t needAct = int64_t(batch) * int64_t(network->GetActDim());
    if (!observations || !actions) {
        TV_ERROR("[Policy] '{}' inference buffers are null (batch={})", policy, batch);
        return;
    }
    // A negative count never passes, and neither does a negative need (a negative size at load).
    if (observationCount < 0 || actionCount < 0 || needObs < 0 || needAct < 0 || observationCount < needObs ||
        actionCount < needAct) {
        TV_ERROR("[Policy] '{}' buffer size mismatch (batch={}) | need obs={} act={} | got obs={} act={}", policy, batch,
                 needObs, needAct, observationCount, actionCount);
        return;
    }
    network->BatchInference(observations, actions, batch);
}

void RobotEnv_ApplyControls(uint64_t sceneRoot, uint64_t manager, Brenn::InteropArray<int32_t>* actuators,
                            Brenn::InteropArray<float>* values)
{
    ScriptCall call("RobotEnv_ApplyControls");
    const MujocoSceneTarget target = FindMujocoScene(call, sceneRoot);
    if (!target.Instance)
        return;
    // The manager serves only as a gate: the actuator ids go to the scene directly, but without a
    // completed Setup the call does nothing.
    const RobotManager* owner = FindRobotManager(manager);
    if (!owner || !owner->GetRegistry())
        return;
    // A null or empty array yields a count of 0, which RobotEnv::ApplyControls reports as invalid
    // parameters.
    const std::span<const int32_t> ids = Elements(actuators);
    const std::span<const float> controls = Elements(values);
    RobotEnv::ApplyControls(target.Instance, ids.data(), int32_t(ids.size()), controls.data(), int32_t(controls.size()));
}

void RobotEnv_Reset(uint64_t sceneRoot, uint64_t manager, Brenn::InteropArray<glm::vec3>* positions,
                    Brenn::InteropArray<glm::quat>* rotations, Brenn::InteropArray<glm::vec3>* linearVelocities,
                    Brenn::InteropArray<glm::vec3>* angularVelocities, Brenn::InteropArray<float>* jointPositions,
                    Brenn::InteropArray<float>* jointVelocities, Brenn::InteropArray<int32_t>* jointCounts,
                    Brenn::InteropArray<int32_t>* jointOffsets, int32_t agentCount,
                    Brenn::InteropArray<int32_t>* agentIndices)
{
    ScriptCall call("RobotEnv_Reset");
    const MujocoSceneTarget target = FindMujocoScene(call, sceneRoot);
    // Needed besides the MuJoCo instance because the reset ends by moving this scene's entities.
    Scene* scene = call.SceneIfAny();
    if (!target.Instance || !scene)
        return;
    const RobotManager* owner = FindRobotManager(manager);
    if (!owner || !owner->GetRegistry())
        return;
    // These are views into the script's arrays, valid for this call only. Their lengths may
    // disagree; RobotEnv::Reset checks them agent by agent. A null agentIndices becomes an empty
    // span, which selects agents from 0 up instead of none.
    RobotEnv::ResetInputs inputs;
    inputs.Positions = Elements(positions);
    inputs.Rotations = Elements(rotations);
    inputs.LinearVelocities = Elements(linearVelocities);
    inputs.AngularVelocities = Elements(angularVelocities);
    inputs.JointPositions = Elements(jointPositions);
    inputs.JointVelocities = Elements(jointVelocities);
    inputs.JointCounts = Elements(jointCounts);
    inputs.JointOffsets = Elements(jointOffsets);
    inputs.Count = agentCount;
    inputs.AgentIndices = Elements(agentIndices);
    RobotEnv::Reset(owner->GetRegistry(), target.Instance, scene, inputs);
}

} // namespace Tovin::InternalCalls
