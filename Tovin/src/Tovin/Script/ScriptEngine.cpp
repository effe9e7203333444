#include "Tovin/Script/ScriptEngine.h"

#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/StandIns/ManagedHost.h"

namespace Tovin {

namespace {

Ref<Scene>& SceneContext()
{
    static Ref<Scene> s_Context;
    return s_Context;
}

const char* NameOrUnnamed(Entity entity)
{
    const TagComponent* tag = entity.TryGetComponent<TagComponent>();
    return tag ? tag->Tag.c_str() : "Unnamed";
}

bool IsAssignable(DataType type) { return type >= DataType::Entity && type <= DataType::Scene; }

// Stored bytes go to the object as they are; a buffer shorter than its type is refused.
void ApplyFieldValue(StandIns::ManagedHost::Object& object, const FieldStorage& field, Entity entity, Scene& scene)
{
    const uint64_t size = field.Value.Size;
    if (field.Type == DataType::String && !field.IsArray()) {
        const char* text = reinterpret_cast<const char*>(field.Value.Data);
        const size_t length = text ? strnlen(text, size) : 0;
        StandIns::ManagedHost::SetField(object, field.Name, std::string(text ? text : "", length));
        return;
    }
    if (field.IsArray()) {
        StandIns::ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, size);
        return;
    }
    const uint32_t expected = GetDataTypeSize(field.Type);
    if (size < expected) {
        TV_CORE_ERROR_TAG("Scripting", "Field '{}' of entity '{}' ({}) holds {} bytes, {} expected", field.Name,
                          entity.Name(), uint64_t(entity.GetUUID()), size, expected);
        return;
    }
    if (!IsAssignable(field.Type)) {
        StandIns::ManagedHost::SetFieldBytes(object, field.Name, field.Value.Data, expected);
        return;
    }
    uint64_t id = 0;
    std::memcpy(&id, field.Value.Data, sizeof(id));
    if (field.Type == DataType::Entity && !scene.TryGetEntityWithUUID(id).IsValid())
        return; // the script keeps its own default
    StandIns::ManagedHost::SetFieldObject(object, field.Name, StandIns::ManagedHost::CreateAssignable(field.Type, id));
}

} // namespace

void ScriptEngine::SetSceneContext(const Ref<Scene>& scene) { SceneContext() = scene; }

const Ref<Scene>& ScriptEngine::GetSceneContext() const { return SceneContext(); }

std::optional<SceneTimings> ScriptEngine::GetActiveSceneTimings() const
{
    const Ref<Scene>& scene = SceneContext();
    if (!scene)
        return std::nullopt;
    return SceneTimings{scene->GetScriptUpdateTimeMs(), scene->GetPhysicsStepTimeMs()};
}

uint64_t ScriptEngine::Instantiate(UUID entityID, ScriptStorage& storage, uint64_t argument)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Scene& scene = *SceneContext();
    Entity entity = scene.GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    if (!IsValidScript(entity.GetDomain(), entityStorage.ScriptID))
        return 0;

    StandIns::ManagedHost::Object* object = StandIns::ManagedHost::CreateScript(entityStorage.ScriptID, argument);
    entityStorage.Instance = object;
    for (auto& [fieldID, field] : entityStorage.Fields) {
        const ScriptMetadata* metadata = FindScriptMetadata(entityStorage.ScriptID);
        TV_CORE_VERIFY(metadata, "Could not instantiate entity {} ({}), script ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), entityStorage.ScriptID);
        TV_CORE_VERIFY(metadata->Fields.contains(fieldID),
                       "Could not instantiate entity {} ({}), field ID {} not found in script metadata.",
                       NameOrUnnamed(entity), uint64_t(entityID), fieldID);
        ApplyFieldValue(*object, field, entity, scene);
        field.Instance = object;
    }
    return uint64_t(reinterpret_cast<uintptr_t>(object));
}

void ScriptEngine::DestroyInstance(UUID entityID, ScriptStorage& storage)
{
    auto it = storage.EntityStorage.find(entityID);
    TV_CORE_VERIFY(it != storage.EntityStorage.end());
    Entity entity = SceneContext()->GetEntityWithUUID(entityID);
    TV_CORE_VERIFY(entity.IsValid());
    EntityScriptStorage& entityStorage = it->second;
    TV_CORE_VERIFY(IsValidScript(entity.GetDomain(), entityStorage.ScriptID));
    for (auto& [fieldID, field] : entityStorage.Fields)
        field.Instance = nullptr;
    StandIns::ManagedHost::Destroy(static_cast<StandIns::ManagedHost::Object*>(entityStorage.Instance));
    entityStorage.Instance = nullptr;
}

} // namespace Tovin
