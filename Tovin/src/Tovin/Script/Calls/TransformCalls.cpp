#include "InternalCalls.g.h"
#include "Tovin/Script/Calls/ComponentAccess.h"
#include "Tovin/Script/ScriptGlue.h"

namespace Tovin::InternalCalls {

// A null pointer does nothing, in the getter too.
void TransformComponent_GetTranslation(uint64_t entityID, glm::vec3* translation)
{
    if (!translation)
        return;
    if (auto* transform = FindScriptComponent<TransformComponent>(ScriptGlue::GetEntity(entityID)))
        *translation = transform->Translation;
}

// Written first, then carried into the entity's body, controller or MuJoCo body.
void TransformComponent_SetTranslation(uint64_t entityID, glm::vec3* translation)
{
    if (!translation)
        return;
    Entity entity = ScriptGlue::GetEntity(entityID);
    if (auto* transform = FindScriptComponent<TransformComponent>(entity)) {
        transform->Translation = *translation;
        ScriptGlue::SyncTransformToPhysics(entity);
    }
}

} // namespace Tovin::InternalCalls
