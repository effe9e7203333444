#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"

namespace Tovin::InternalCalls {

// The MuJoCo scene component of a call's entity (reported when missing) and its live instance.
struct MujocoSceneTarget {
    MujocoSceneComponent* Component = nullptr;
    // Null when the component has none; the component keeps it alive for the call.
    MujocoSceneInstance* Instance = nullptr;

    // The instance with a compiled model and its data; null otherwise.
    MujocoSceneInstance* Simulation() const { return Instance && Instance->HasSimulation() ? Instance : nullptr; }
};

inline MujocoSceneTarget FindMujocoScene(ScriptCall& call, uint64_t entityID)
{
    MujocoSceneTarget target;
    target.Component = call.Component<MujocoSceneComponent>(entityID);
    if (target.Component)
        target.Instance = target.Component->Instance.Raw();
    return target;
}

} // namespace Tovin::InternalCalls
