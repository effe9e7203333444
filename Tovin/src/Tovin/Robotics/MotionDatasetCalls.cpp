#include <algorithm>
#include <filesystem>
#include <memory>

#include "InternalCalls.g.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Robotics/MotionData.h"
#include "Tovin/Robotics/RobotAgent.h"
#include "Tovin/Robotics/RobotManagerHandles.h"
#include "Tovin/Script/ScriptCall.h"

// The reference motions of robot agents, for scripts: a setup loads a Parquet motion file into one agent,
// the getters read it frame by frame. A bad manager handle is reported; a bad agent index, or a frame or
// body outside the agent's motion, gives the defaults (zero vectors, the identity rotation, nothing
// copied) without a report.
namespace Tovin::InternalCalls {

using namespace Robotics;

namespace {

RobotAgent* FindDatasetAgent(uint64_t manager, int32_t agent)
{
    RobotManager* owner = FindRobotManager(manager);
    return owner ? owner->GetAgent(agent) : nullptr;
}

const MotionData* FindMotion(uint64_t manager, int32_t agent)
{
    RobotAgent* target = FindDatasetAgent(manager, agent);
    return target ? target->m_MotionData.get() : nullptr;
}

// Relative paths name a file of the active project's assets; absolute ones are taken as they are.
std::filesystem::path DatasetPath(const Brenn::String& path)
{
    std::filesystem::path given = std::string(path);
    if (given.is_absolute())
        return given;
    return Project::GetAssetDirectory() / given;
}

void ReadVector(const float* values, glm::vec3* value)
{
    *value = values ? glm::vec3(values[0], values[1], values[2]) : glm::vec3(0.0f);
}

void CopyJoints(std::span<const float> row, float* destination, int32_t capacity)
{
    if (!destination || capacity <= 0)
        return;
    const size_t count = std::min(row.size(), size_t(capacity));
    std::copy_n(row.data(), count, destination);
}

} // namespace

int32_t CommandManager_SetupDataset(uint64_t manager, int32_t agent, Brenn::String path)
{
    ScriptCall call("CommandManager_SetupDataset");
    RobotAgent* target = FindDatasetAgent(manager, agent);
    if (!target)
        return -1;
    if (!call.NotNull(path, "path"))
        return 0;
    target->m_MotionData = std::make_unique<MotionData>();
    target->m_MotionData->Load(DatasetPath(path));
    return target->m_MotionData->Frames();
}

void CommandManager_GetDatasetMotionPosW(uint64_t manager, int32_t agent, int32_t frame, int32_t body, glm::vec3* value)
{
    if (!value)
        return;
    const MotionData* motion = FindMotion(manager, agent);
    ReadVector(motion ? motion->BodyPosition(frame, body) : nullptr, value);
}

void CommandManager_GetDatasetMotionQuatW(uint64_t manager, int32_t agent, int32_t frame, int32_t body, glm::quat* value)
{
    if (!value)
        return;
    const MotionData* motion = FindMotion(manager, agent);
    const float* read = motion ? motion->BodyOrientation(frame, body) : nullptr;
    *value = read ? glm::quat(read[3], read[0], read[1], read[2]) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f); // w first
}

void CommandManager_GetDatasetMotionLinVelW(uint64_t manager, int32_t agent, int32_t frame, int32_t body, glm::vec3* value)
{
    if (!value)
        return;
    const MotionData* motion = FindMotion(manager, agent);
    ReadVector(motion ? motion->BodyLinearVelocity(frame, body) : nullptr, value);
}

void CommandManager_GetDatasetMotionAngVelW(uint64_t manager, int32_t agent, int32_t frame, int32_t body, glm::vec3* value)
{
    if (!value)
        return;
    const MotionData* motion = FindMotion(manager, agent);
    ReadVector(motion ? motion->BodyAngularVelocity(frame, body) : nullptr, value);
}

void CommandManager_GetDatasetMotionJointPos(uint64_t manager, int32_t agent, int32_t frame, float* destination, int32_t capacity)
{
    if (const MotionData* motion = FindMotion(manager, agent))
        CopyJoints(motion->JointPositions(frame), destination, capacity);
}

void CommandManager_GetDatasetMotionJointVel(uint64_t manager, int32_t agent, int32_t frame, float* destination, int32_t capacity)
{
    if (const MotionData* motion = FindMotion(manager, agent))
        CopyJoints(motion->JointVelocities(frame), destination, capacity);
}

} // namespace Tovin::InternalCalls
