#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Math/JPLPosition.h"
#include "Tovin/Scene/Components/SystemRef.h"

namespace Tovin::MotionGraph {
class MotionGraph;
}

namespace Tovin::AnimationGraph {
class AnimationGraph;
}

namespace Tovin {

class Entity;

struct AnimationComponent {
    AssetHandle AnimationGraph; // fresh
    std::vector<UUID> BoneEntityIds;
    std::array<uint8_t, 32> BindingState{}; // graph binding runtime state
    uint32_t BindingValue = 0;              // graph binding runtime state
    SystemRef<AnimationGraph::AnimationGraph> Instance; // made by the animation graph system
    // The file's "GraphInputs" map (YAML text) when no instance took it; written back as it was read.
    std::string UnreadGraphInputs;
    // Rotation and scale from this entity down to the skeleton's root bone entity; rebuilt with the
    // bone list, never stored.
    glm::mat3 RootTransform = glm::mat3(1.0f);

    // Turns the root-motion basis of the entity's AnimationComponent (when it has one) by the rotation
    // from oldRotation to newRotation, after physics or a script rotated the entity.
    static void ApplyEntityRotationChange(Entity entity, const glm::quat& oldRotation, const glm::quat& newRotation);
};

struct RobotControllerComponent {
    AssetHandle MotionGraph; // fresh
    SystemRef<MotionGraph::MotionGraph> Instance; // made by the motion graph system
    std::string UnreadGraphInputs; // as in AnimationComponent
};

struct AudioComponent {
    std::string StartEvent;
    uint32_t StartCommandID = Hash::CRC32(StartEvent.c_str());
    bool PlayOnAwake = false;
    bool StopIfEntityDestroyed = true;
    float VolumeMultiplier = 1.0f;
    float PitchMultiplier = 1.0f;
    bool AutoDestroy = false;
    // The last position the scene's audio pass sent for the entity; runtime state, never stored.
    JPL::Position SourcePosition{glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
};

struct AudioListenerComponent {
    bool Active = false;
    float ConeInnerAngleInRadians = 6.2831855f;
    float ConeOuterAngleInRadians = 6.2831855f;
    float ConeOuterGain = 0.0f;
    // The last position the scene's audio pass sent for the listener; runtime state, never stored.
    JPL::Position ListenerPosition{glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};
};

} // namespace Tovin
