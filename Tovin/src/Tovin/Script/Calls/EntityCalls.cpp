#include "InternalCalls.g.h"
#include "Tovin/Script/ScriptGlue.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

namespace Tovin::InternalCalls {

namespace {

// The registered callable of a managed type id; none for -1 or an id without an entry. Registered ids are
// those of live types, so the map answers without asking the host about an id a script made up.
template <typename Map>
const typename Map::mapped_type* FindRegistered(const Map& map, int32_t typeID)
{
    if (typeID == -1)
        return nullptr;
    auto found = map.find(typeID);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

// An unknown entity or component type does nothing and reports nothing; neither does a component the
// entity already has.
void Entity_CreateComponent(uint64_t entityID, int32_t typeID)
{
    Entity entity = ScriptGlue::GetEntity(entityID);
    if (!entity.IsValid())
        return;
    if (const auto* has = FindRegistered(ComponentHasFunctions, typeID); has && (*has)(entity))
        return;
    if (const auto* add = FindRegistered(ComponentAddFunctions, typeID))
        (*add)(entity);
}

int32_t Entity_HasComponent(uint64_t entityID, int32_t typeID)
{
    Entity entity = ScriptGlue::GetEntity(entityID);
    if (!entity.IsValid())
        return 0;
    const auto* has = FindRegistered(ComponentHasFunctions, typeID);
    return has && (*has)(entity) ? 1 : 0;
}

int32_t Entity_RemoveComponent(uint64_t entityID, int32_t typeID)
{
    Entity entity = ScriptGlue::GetEntity(entityID);
    if (!entity.IsValid())
        return 0;
    const auto* has = FindRegistered(ComponentHasFunctions, typeID);
    if (!has || !(*has)(entity))
        return 0;
    if (const auto* remove = FindRegistered(ComponentRemoveFunctions, typeID))
        (*remove)(entity);
    return 1;
}

} // namespace Tovin::InternalCalls
