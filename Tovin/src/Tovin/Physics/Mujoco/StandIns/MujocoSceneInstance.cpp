#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

// Nothing is built yet: the root's handle is recorded ("MujocoSceneInstance::Instantiate <handle>").
bool MujocoSceneInstance::Instantiate(Entity root)
{
    StandIns::StandInRecorder::Record(fmt::format("MujocoSceneInstance::Instantiate {}", root.GetHandle()));
    return true;
}

} // namespace Tovin
