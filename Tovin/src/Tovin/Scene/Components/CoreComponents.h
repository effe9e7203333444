#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Scene/Components/EntityDomain.h"

namespace Tovin {

struct IDComponent {
    UUID ID = 0;
};

struct TagComponent {
    std::string Tag;
};

// The hierarchy lives only here.
struct RelationshipComponent {
    UUID ParentHandle = 0;      // 0: no parent
    std::vector<UUID> Children; // in child order
};

// Local transform. Rotation and RotationEuler describe the same rotation and change together.
struct TransformComponent {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::vec3 Scale = {1.0f, 1.0f, 1.0f};
    glm::vec3 RotationEuler = {0.0f, 0.0f, 0.0f}; // radians
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f}; // identity (w first in glm's constructor)

    // translate(Translation) * rotate(Rotation) * scale(Scale).
    glm::mat4 GetTransform() const;
    // Stores the normalised rotation (the identity for a zero quaternion) and, of the Euler triples
    // describing it, the one nearest the previous RotationEuler, each angle in [-pi, pi). Every writer
    // of a rotation goes through here so the angles never jump by 2 pi between frames.
    void SetRotation(const glm::quat& rotation);
    // The angles as given, and the rotation about X, then Y, then Z that they make.
    void SetRotationEuler(const glm::vec3& euler)
    {
        RotationEuler = euler;
        Rotation = glm::quat(euler);
    }
};

struct MetadataComponent {
    std::string Data;
};

struct TaskComponent {
    struct Subroutine {
        std::string Type;
    };
    struct Task {
        std::string Name;
        std::vector<Subroutine> Subroutines;
    };

    bool IsActive = false;
    int32_t PendingTaskCount = 0;
    std::vector<Task> Tasks;
};

// Link of an entity instantiated from a prefab.
struct PrefabComponent {
    AssetHandle Prefab = 0;
    UUID SourceEntity = 0;
    UUID NestedPrefabEntityID = 0;
    UUID Entity = 0;
    uint16_t Flags = 0;
    std::unordered_set<uint64_t> OverriddenComponentHashes;

    // Forgets the instance's overrides: the hashes and flag bit 2.
    void ClearOverrides()
    {
        OverriddenComponentHashes.clear();
        Flags &= uint16_t(~4u);
    }
};

// The entity's C# script class; its field values live in the scene's script storage.
struct ScriptComponent {
    uint64_t ScriptID = 0;        // script class identifier of the script engine
    uint64_t ManagedInstance = 0; // live C# object while the scene runs
    std::vector<uint32_t> FieldIDs;   // script engine runtime state
    bool HasInitializedScript = false; // script engine runtime state
};

} // namespace Tovin
