#include "Brenn/ManagedObject.h"
#include "InternalCalls.g.h"
#include "Tovin/Script/InteropArrays.h"
#include "Tovin/Script/ScriptCall.h"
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

// Whether candidate is entity or lies below it. The walk up is bounded by the scene's size, so a
// hierarchy that already loops (a damaged scene file) ends it too.
bool IsSelfOrDescendant(Scene& scene, Entity candidate, UUID entity)
{
    size_t steps = scene.GetEntityMap().size() + 1;
    for (Entity at = candidate; at.IsValid() && steps-- > 0;) {
        if (at.GetUUID() == entity)
            return true;
        const auto* relationship = at.TryGetComponent<RelationshipComponent>();
        if (!relationship || relationship->ParentHandle == 0)
            return false;
        at = scene.TryGetEntityWithUUID(relationship->ParentHandle);
    }
    return false;
}

// A new handle to the same managed object, which the caller owns: made by the host's copy and handed over
// without the destructor that would release it here.
ObjectRecord HandOverCopy(const Brenn::ManagedObject& object)
{
    union Holder {
        explicit Holder(const Brenn::ManagedObject& original) : Copy(original) {}
        ~Holder() {}
        Brenn::ManagedObject Copy;
    } holder(object);
    return {holder.Copy.GetHandle(), holder.Copy.GetHandle() ? &holder.Copy.GetType() : nullptr};
}

} // namespace

// An unknown entity or component type does nothing and reports nothing; neither does a component the
// entity already has.
void Entity_CreateComponent(uint64_t entityID, int32_t typeID)
{
    ScriptCall call("Entity_CreateComponent");
    Entity entity = call.LenientEntity(entityID);
    if (!entity.IsValid())
        return;
    if (const auto* has = FindRegistered(ComponentHasFunctions, typeID); has && (*has)(entity))
        return;
    if (const auto* add = FindRegistered(ComponentAddFunctions, typeID))
        (*add)(entity);
}

int32_t Entity_HasComponent(uint64_t entityID, int32_t typeID)
{
    ScriptCall call("Entity_HasComponent");
    Entity entity = call.LenientEntity(entityID);
    if (!entity.IsValid())
        return 0;
    const auto* has = FindRegistered(ComponentHasFunctions, typeID);
    return has && (*has)(entity) ? 1 : 0;
}

int32_t Entity_RemoveComponent(uint64_t entityID, int32_t typeID)
{
    ScriptCall call("Entity_RemoveComponent");
    Entity entity = call.LenientEntity(entityID);
    if (!entity.IsValid())
        return 0;
    const auto* has = FindRegistered(ComponentHasFunctions, typeID);
    if (!has || !(*has)(entity))
        return 0;
    if (const auto* remove = FindRegistered(ComponentRemoveFunctions, typeID))
        (*remove)(entity);
    return 1;
}

uint64_t Entity_GetParent(uint64_t entityID)
{
    ScriptCall call("Entity_GetParent");
    const auto* relationship = call.Component<RelationshipComponent>(entityID);
    return relationship ? uint64_t(relationship->ParentHandle) : 0;
}

Brenn::InteropArray<uint64_t> Entity_GetChildren(uint64_t entityID)
{
    ScriptCall call("Entity_GetChildren");
    const auto* relationship = call.Component<RelationshipComponent>(entityID);
    return relationship ? CopyToInteropArray<uint64_t>(relationship->Children) : Brenn::InteropArray<uint64_t>{};
}

// Parent 0 unparents and keeps the world placement; any other parent keeps the local transform. A parent
// that is the entity itself or lies below it would make a cycle, which world transforms never leave: it
// is refused.
void Entity_SetParent(uint64_t entityID, uint64_t parentID)
{
    ScriptCall call("Entity_SetParent");
    Entity entity = call.Entity(entityID);
    if (!call.Component<RelationshipComponent>(entity))
        return;
    if (parentID == 0) {
        entity.GetScene()->UnparentEntity(entity, true);
        return;
    }
    Entity parent = call.Entity(parentID);
    if (!call.Component<RelationshipComponent>(parent))
        return;
    if (IsSelfOrDescendant(*entity.GetScene(), parent, entity.GetUUID())) {
        call.ReportWarning(fmt::format("entity {} cannot be parented to {}, {}", entityID, parentID,
                                       parentID == entityID ? "itself" : "its own descendant"));
        return;
    }
    entity.SetParent(parent);
}

// The messages of this call are the engine log's own, untagged, as scripts have always read them.
ObjectRecord ScriptComponent_GetInstance(uint64_t entityID)
{
    ScriptCall call("ScriptComponent_GetInstance");
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid())
        return {};
    const auto* script = entity.TryGetComponent<ScriptComponent>();
    if (!script) {
        TV_CORE_ERROR("ScriptComponent_GetInstance no ScriptComponent apparently, returning null");
        return {};
    }
    const auto* instance = reinterpret_cast<const Brenn::ManagedObject*>(uintptr_t(script->ManagedInstance));
    if (!instance || !instance->IsValid()) {
        TV_CORE_ERROR("ScriptComponent_GetInstance returning null managed object");
        return {};
    }
    return HandOverCopy(*instance);
}

void TaskComponent_ClearTasks(uint64_t entityID)
{
    ScriptCall call("TaskComponent_ClearTasks");
    if (auto* tasks = call.Component<TaskComponent>(entityID))
        tasks->Tasks.clear();
}

void TaskComponent_AddTask(uint64_t entityID, Brenn::String name)
{
    ScriptCall call("TaskComponent_AddTask");
    auto* tasks = call.Component<TaskComponent>(entityID);
    if (tasks && call.NotNull(name, "name"))
        tasks->Tasks.push_back({std::string(name), {}});
}

// An index outside the task list does nothing, silently.
void TaskComponent_AddSubroutine(uint64_t entityID, int32_t taskIndex, Brenn::String subroutine)
{
    ScriptCall call("TaskComponent_AddSubroutine");
    auto* tasks = call.Component<TaskComponent>(entityID);
    if (!tasks || !call.NotNull(subroutine, "subroutine"))
        return;
    if (taskIndex >= 0 && size_t(taskIndex) < tasks->Tasks.size())
        tasks->Tasks[size_t(taskIndex)].Subroutines.push_back({std::string(subroutine)});
}

} // namespace Tovin::InternalCalls
