#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/Physics/CharacterController.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptGlue.h"

namespace Tovin::InternalCalls {

// A pointer argument the call reads: present and finite, else reported.
template <typename T>
bool ReadsFinite(ScriptCall& call, const T* value, const char* role)
{
    return call.NotNull(value, role) && call.Finite(*value, role);
}

// The live body of a call's entity: an ID not in the active scene is reported by the entity lookup; an
// entity without a body (the scene is not playing, or it has none) gives null without a report. As
// ScriptGlue::GetPhysicsBody, on the entity the call has already found.
inline Ref<PhysicsBody> FindBody(ScriptCall& call, uint64_t entityID)
{
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid()) [[unlikely]]
        return nullptr;
    Scene& scene = *entity.GetScene();
    if (!scene.IsPlaying())
        return nullptr;
    const auto* world = scene.GetRegistry().TryGet<PhysicsSceneComponent>(scene.GetSceneEntity().GetHandle());
    return world && world->PhysicsScene ? world->PhysicsScene->GetEntityBodyByID(entityID) : nullptr;
}

// The character controller of a call's entity, as FindBody finds its body.
inline Ref<CharacterController> FindController(ScriptCall& call, uint64_t entityID)
{
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid()) [[unlikely]]
        return nullptr;
    return ScriptGlue::GetCharacterController(entity);
}

} // namespace Tovin::InternalCalls
